// kovapicture.h -- decoding campaign TGA pictures safely: the header is judged before any pixel is made.
#pragma once

#include <cstddef>
#include <string>

// No side of a picture may exceed this many pixels.
constexpr int KOVA_PICTURE_MAX_SIDE = 8192;

// Empty when the TGA picture in data may be decoded, else the reason it may not: a header cut
// short, a side over KOVA_PICTURE_MAX_SIDE, pixels the file cannot hold when uncompressed or
// could not plausibly hold when run-length encoded (at most 128 pixels per packet of a count
// byte and one pixel), or a colour map the file does not hold. Headers the decoder itself
// refuses pass here and fail at decoding.
std::string kovaPictureCheck(const unsigned char* data, size_t size);

// Decoded pixels (TGA only, like the original loader), bottom row first, as stb_image gives them (free with kovaPictureFree);
// nullptr with why set when the picture is refused or does not decode.
unsigned char* kovaPictureDecode(const unsigned char* data, size_t size, int* width, int* height, int* channels,
                                 std::string* why);
void kovaPictureFree(unsigned char* pixels);
