#include "CredentialList.h"

#include "core/CredentialFile.h"
#include "platform/gui/FileWatch.h"
#include "toolkit/NameValueGrid.h"

namespace kv {

CredentialList::CredentialList(ui::NameValueGrid* list, QObject* parent)
    : QObject(parent), list_(list), watch_(new platform::FileWatch(this)) {
    connect(watch_, &platform::FileWatch::changed, this, &CredentialList::follow);
}

// The file is read through first, so a failure leaves the list as it was; the
// old lines go before the new ones are split, so only one list is ever held,
// and the file itself is never held whole.
void CredentialList::loadWhole(const QString& path) {
    const auto asRead = platform::FileWatch::State::of(path);
    ListFile file(path, ListSplit::Whole);
    list_->makeStrings([&file] { return file.store(); });
    watch_->watch(path, asRead); // the list shows this file now: follow it
}

void CredentialList::reloadLines(const QString& path) {
    const auto asRead = platform::FileWatch::State::of(path);
    ListFile file(path, ListSplit::NonEmptyLines);
    list_->makeStrings([&file] { return file.store(); });
    watch_->watch(path, asRead);
}

// Another program changed the file the list shows, in place or by a replace:
// the list follows, the current row kept where it can be. Quietly, also in
// the locked layout: a file gone for a moment or caught in the middle of a
// write leaves the list as it was, and the next change is followed again.
void CredentialList::follow(const QString& path) {
    try {
        ListFile file(path, ListSplit::Whole);
        list_->followStrings([&file] { return file.store(); });
    } catch (const std::exception&) {
    }
}

} // namespace kv
