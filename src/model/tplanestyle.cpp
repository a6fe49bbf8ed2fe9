/*
 * Gives a new plane's record its two non-zero bytes, over the zeroed array.
 */
#include "model/tplanestyle.h"

TPlaneStyle::TPlaneStyle() {
    Bytes[1] = 255;
    Bytes[5] = 5;
}
