#include "platform/screen.h"

#include <algorithm>

namespace platform {

float Screen::UIScale() const { return std::min(float(width_) / kReferenceWidth, float(height_) / kReferenceHeight); }

bool IsWebAddress(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://"))) return false;
    // No control characters or spaces: the address goes to the system as it stands.
    return std::none_of(url.begin(), url.end(), [](char c) { return (unsigned char)c <= 0x20 || c == 0x7f; });
}

}  // namespace platform
