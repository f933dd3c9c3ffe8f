// The FTDI converters of Linux: the ttys the kernel's ftdi_sio made for them, read from sysfs.

#include "instrument/converter_listing.h"
#include "instrument/tty_lookup.h"

namespace wl {

std::vector<SeenConverter> ListFtdiConverters() {
    return ListFtdiTtys("/sys");
}

}  // namespace wl
