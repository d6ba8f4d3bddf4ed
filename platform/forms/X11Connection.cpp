/*
 * Hands out the toolkit's xcb connection, asking for it only when the platform is named "xcb".
 */
#include "platform/forms/X11Connection.h"

#include <QGuiApplication>

namespace plat {

xcb_connection_t* X11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace plat
