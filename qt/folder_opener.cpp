/*
 * Turns the path into a local file URL and asks Qt's desktop services to open it.
 */
#include "qt/folder_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "common/utf16.h"
#include "qt/qt_text.h"

namespace wl {

bool OpenInFileManager(const std::filesystem::path& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(PathToUtf16(folder))));
}

}  // namespace wl
