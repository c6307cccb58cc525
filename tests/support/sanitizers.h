// Which sanitizer the test program was built with, for the cases whose
// expectations differ there.
#pragma once

constexpr bool address_sanitized()
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}
