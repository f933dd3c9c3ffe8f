/*
 * Builds one window icon from the small 16-pixel picture and the large 32- and 48-pixel pictures
 * in the resources.
 */
#include "qt/pictures/window_icon.h"

namespace wl {

QIcon WindowIcon(int largeIcon, int smallIcon) {
    QIcon icon(QStringLiteral(":/icons/%1.png").arg(smallIcon));
    icon.addFile(QStringLiteral(":/icons/%1.png").arg(largeIcon));
    icon.addFile(QStringLiteral(":/icons/%1-48.png").arg(largeIcon));
    return icon;
}

}  // namespace wl
