#pragma once
// The libftdi1 and libusb calls the libftdi1 driver makes, behind one interface, so that tests can
// stand in for a converter where no USB device is attached. Each call is the library's own, with
// its own arguments and answers.

#include <ftdi.h>

namespace wl {

class ILibFtdiCalls {
  public:
    virtual ~ILibFtdiCalls() = default;

    virtual ftdi_context* New() = 0;
    virtual void Free(ftdi_context* context) = 0;
    virtual int UsbOpenDesc(ftdi_context* context, int vendor, int product,
                            const char* description) = 0;
    virtual int UsbClose(ftdi_context* context) = 0;
    virtual int UsbReset(ftdi_context* context) = 0;
    virtual int SetLatencyTimer(ftdi_context* context, unsigned char milliseconds) = 0;
    virtual int SetLineProperty(ftdi_context* context, ftdi_bits_type bits,
                                ftdi_stopbits_type stopBits, ftdi_parity_type parity) = 0;
    virtual int SetBaudrate(ftdi_context* context, int baud) = 0;
    virtual int TcIoFlush(ftdi_context* context) = 0;
    virtual int TcIFlush(ftdi_context* context) = 0;
    virtual int TcOFlush(ftdi_context* context) = 0;
    virtual int ReadData(ftdi_context* context, unsigned char* buffer, int size) = 0;
    // libusb_bulk_transfer() to the chip's write endpoint with the context's write time-out: it
    // answers a libusb error code and, also on a time-out, the count that went out.
    virtual int BulkWrite(ftdi_context* context, const unsigned char* data, int size,
                          int& transferred) = 0;
};

// The libraries themselves.
ILibFtdiCalls& SystemLibFtdiCalls();

}  // namespace wl
