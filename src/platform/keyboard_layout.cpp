/*
 * Switches the keyboard layout by a means fixed at build time. Windows takes the layout identifier
 * directly; under X11 the identifier is translated into a match on XKB group names and the first
 * matching group is locked; other builds do nothing. No failure is reported to the caller.
 */
#include "platform/keyboard_layout.h"

#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(KORVEL_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/extensions/XKBstr.h>
#endif

namespace korvel {

#if defined(Q_OS_WIN)

void activateKeyboardLayout(const QString& layoutId) {
    LoadKeyboardLayoutW(reinterpret_cast<LPCWSTR>(layoutId.utf16()), KLF_ACTIVATE);
}

#elif defined(KORVEL_HAVE_X11)

namespace {

// Group names as XKB reports them, e.g. "Russian", "English (US)".
bool groupMatches(const QString& name, const QString& layoutId) {
    if (layoutId == kRussianLayout)
        return name.startsWith(u"Russian"_qs, Qt::CaseInsensitive);
    // Variants count as well: "English (US, intl.)" matches by its prefix, "English (UK)" does
    // not.
    if (layoutId == kUsEnglishLayout)
        return name == u"English (US)"_qs || name == u"English"_qs ||
               name.startsWith(u"English (US"_qs, Qt::CaseInsensitive);
    return false;
}

}  // namespace

void activateKeyboardLayout(const QString& layoutId) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return;
    if (XkbGetNames(display, XkbGroupNamesMask, desc) == Success && desc->names) {
        for (int group = 0; group < XkbNumKbdGroups; ++group) {
            const Atom atom = desc->names->groups[group];
            // A group slot without a name holds None, which XGetAtomName must not be given.
            if (atom == None)
                continue;
            char* raw = XGetAtomName(display, atom);
            const QString name = QString::fromUtf8(raw);
            XFree(raw);
            if (groupMatches(name, layoutId)) {
                XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
                // Xlib buffers requests; without the flush the switch could wait until later
                // traffic.
                XFlush(display);
                break;
            }
        }
    }
    // True frees the whole description, names included, whatever the mask says.
    XkbFreeKeyboard(desc, 0, True);
}

#else

void activateKeyboardLayout(const QString&) {}

#endif

}  // namespace korvel
