// The FTDI converters of Windows: the COM ports SetupAPI lists with FTDI's vendor id.

#include "instrument/com_port_list_windows.h"
#include "instrument/converter_listing.h"

namespace wl {

std::vector<SeenConverter> ListFtdiConverters() {
    return FtdiComPorts(SetupApiComPorts().List());
}

}  // namespace wl
