#pragma once
// Every handler runs through guarded(): an error ends the handler at the failing
// step and is shown in the error box; the program goes on.
#include <QObject>
#include <functional>

namespace kv {
class Error;
}

namespace kv::ui {

void guarded(const std::function<void()>& handler);

// The text the error box shows for an error; by default the error's own text.
// The program sets one that words its own messages in the interface language.
using ErrorWording = QString (*)(const kv::Error&);
void setErrorWording(ErrorWording wording);

// connect() whose slot runs inside guarded().
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context,
                                       Handler handler) {
    return QObject::connect(sender, signal, context, [handler](auto&&...) { guarded(handler); });
}

} // namespace kv::ui
