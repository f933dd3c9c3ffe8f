/*
 * Forwards each ILibFtdiCalls call unchanged to libftdi1, apart from bulk writes, which go
 * straight to libusb_bulk_transfer on the context's USB device and its in_ep endpoint with the
 * context's usb_write_timeout, so that the count that went out is kept even when the transfer
 * times out. SystemLibFtdiCalls hands every caller the same instance, built on first use.
 */
#include "instrument/libftdi_calls.h"

#include <libusb.h>

namespace wl {
namespace {

class SystemCalls : public ILibFtdiCalls {
  public:
    ftdi_context* New() override { return ftdi_new(); }
    void Free(ftdi_context* context) override { ftdi_free(context); }
    int UsbOpenDesc(ftdi_context* context, int vendor, int product,
                    const char* description) override {
        // The null serial number leaves the serial out of the match, so vendor, product and
        // description alone pick the converter.
        return ftdi_usb_open_desc(context, vendor, product, description, nullptr);
    }
    int UsbClose(ftdi_context* context) override { return ftdi_usb_close(context); }
    int UsbReset(ftdi_context* context) override { return ftdi_usb_reset(context); }
    int SetLatencyTimer(ftdi_context* context, unsigned char milliseconds) override {
        return ftdi_set_latency_timer(context, milliseconds);
    }
    int SetLineProperty(ftdi_context* context, ftdi_bits_type bits, ftdi_stopbits_type stopBits,
                        ftdi_parity_type parity) override {
        return ftdi_set_line_property(context, bits, stopBits, parity);
    }
    int SetBaudrate(ftdi_context* context, int baud) override {
        return ftdi_set_baudrate(context, baud);
    }
    int TcIoFlush(ftdi_context* context) override { return ftdi_tcioflush(context); }
    int TcIFlush(ftdi_context* context) override { return ftdi_tciflush(context); }
    int TcOFlush(ftdi_context* context) override { return ftdi_tcoflush(context); }
    int ReadData(ftdi_context* context, unsigned char* buffer, int size) override {
        return ftdi_read_data(context, buffer, size);
    }
    int BulkWrite(ftdi_context* context, const unsigned char* data, int size,
                  int& transferred) override {
        // Zeroed first so the caller reads 0 written should libusb fail without setting the count.
        transferred = 0;
        // libusb takes the buffer as writable for both directions; a write never changes it.
        return libusb_bulk_transfer(context->usb_dev, static_cast<unsigned char>(context->in_ep),
                                    const_cast<unsigned char*>(data), size, &transferred,
                                    static_cast<unsigned>(context->usb_write_timeout));
    }
};

}  // namespace

ILibFtdiCalls& SystemLibFtdiCalls() {
    // A function-local static is built once, on the first call, and C++ makes that first build
    // happen only once even when threads race.
    static SystemCalls calls;
    return calls;
}

}  // namespace wl
