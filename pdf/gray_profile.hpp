#pragma once

// The ICC profile of a PDF/A document's output intent: a gray display, written here byte by
// byte, so that the document needs no profile file from elsewhere.

#include <string>

namespace monops::pdf {

// A version 2.1 monochrome display profile ('mntr', data space 'GRAY', connection space
// 'XYZ ') of four tags: its description, its copyright, its white point (D50) and its gray
// tone curve (gamma 1.0). 0 is black and 1 white, as the pages' DeviceGray images mean them.
std::string gray_profile();

}  // namespace monops::pdf
