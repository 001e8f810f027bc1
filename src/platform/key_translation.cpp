// Placeholder until the full key translation lands: plain characters only.
#include "platform/key_translation.h"

#include <QKeyEvent>

namespace plat {

std::vector<KeyMessage> TranslateKeyEvent(const QKeyEvent& event, bool press) {
    std::vector<KeyMessage> out;
    if (!press) return out;
    const QString text = event.text();
    if (text.size() == 1 && text[0].unicode() < 256)
        out.push_back({WM_CHAR, text[0].unicode(), 1});
    return out;
}

} // namespace plat
