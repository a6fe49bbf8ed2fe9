#!/usr/bin/env python3
# Writes the golden map-list files byte by byte from the format itself (a big-endian
# 32-bit count, then per string a 32-bit byte length, 0xFFFFFFFF for a null string,
# and UTF-16BE code units), without Qt.
import struct, os

def encode(strings):
    out = struct.pack('>I', len(strings))
    for s in strings:
        if s is None:
            out += struct.pack('>I', 0xFFFFFFFF)
        else:
            b = s.encode('utf-16-be')
            out += struct.pack('>I', len(b)) + b
    return out

here = os.path.dirname(os.path.abspath(__file__))
user = 'C:/tervan/UnName'
goldens = {
    'reg1.adm': ['main_map', 'D:/maps/reg1.rag', user + '/reg1_tmp.png', user + '/reg1_tmp_nav.png', 'UnName',
                 'img_map', 'D:/img/photo.tif', user + '/photo_img_tmp.png', user + '/photo_img_tmp_nav.png',
                 user + '/photo_img_tmp.lgd'],
    'empty.adm': [],
    'cyrillic.adm': ['main_map', 'D:/карты/лист.p06', '', None, 'UnName'],
}
for name, strings in goldens.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(encode(strings))
