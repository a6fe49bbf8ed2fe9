/*
 * Appends two bytes, Flag then Form, to the vector object's serialised body and reads them back in
 * the same order.
 */
#include "model/totoobj.h"

#include "model/bytecodec.h"

TOtoObj::TOtoObj() { Type = kObjOto; }

TObj* TOtoObj::Clone() const { return new TOtoObj(*this); }

int TOtoObj::GetSerialSize() const { return ClampSerialSize(int64_t(TVObj::GetSerialSize()) + 2); }

int TOtoObj::Serialize(char* buf, int len) const {
    int pos = SerializeBody(buf, len);
    if (pos < len) buf[pos++] = char(Flag);
    if (pos < len) buf[pos++] = char(Form);
    return pos;
}

int TOtoObj::Deserialize(const char* buf, int len) {
    int size = CheckSerial(buf, len, Type);
    // A negative result of the check goes back to the caller before the body is read.
    if (size < 0) return size;
    // The two bytes after the semantics make a complete object always stored.
    int pos = DeserializeBody(buf, len);
    Flag = uint8_t(buf[pos++]);
    Form = uint8_t(buf[pos++]);
    return pos;
}
