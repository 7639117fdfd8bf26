#pragma once

#include "data/errors.h"
#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <type_traits>
#include <utility>

namespace korvel {

// The one catch point of a user action: whatever the handler throws is shown
// in a modal message box with the error's own text, and the program goes on
// with the next action. Statements already run stay done.
template <class F>
bool runAction(QWidget* context, F&& handler) {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const ConnectionLost& e) {
        Dialogs::refuse(context, e.screenText());
    } catch (const Error& e) {
        Dialogs::refuse(context, e.text());
    } catch (const std::exception& e) {
        Dialogs::refuse(context, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// Wraps a handler for connect(): connect(b, &QPushButton::clicked, this,
// action(this, [this] { bOkClick(); })). The signal's arguments are passed
// on when the handler takes them.
template <class F>
auto action(QWidget* context, F handler) {
    return
        [ctx = QPointer<QWidget>(context), handler = std::move(handler)](auto&&... args) mutable {
            runAction(ctx.data(), [&] {
                if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                    handler(std::forward<decltype(args)>(args)...);
                else
                    handler();
            });
        };
}

}  // namespace korvel
