#include "CredentialList.h"

#include "base/Error.h"
#include "core/CredentialFile.h"
#include "platform/FileAccess.h"
#include "platform/NativePath.h"
#include "platform/Process.h"
#include "platform/gui/FileWatch.h"
#include "toolkit/Guard.h"
#include "toolkit/NameValueGrid.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {
constexpr qsizetype kFreedHere = 100000; // lines; fewer are freed at once
}

CredentialList::CredentialList(ui::NameValueGrid* list, QObject* parent)
    : QObject(parent), list_(list), watch_(new platform::FileWatch(this)) {
    connect(watch_, &platform::FileWatch::changed, this, &CredentialList::follow);
    connect(&reading_, &QFutureWatcher<Read>::finished, this, &CredentialList::takeRead);
    pool_.setMaxThreadCount(1); // its own thread, which yields to the window's
}

CredentialList::~CredentialList() {
    pool_.waitForDone();
}

// The file is read through first, so a failure leaves the list as it was; the
// old lines go before the new ones are split, so only one list is ever held,
// and the file itself is never held whole. A reload running behind the window
// is out of date then: what it read is dropped.
void CredentialList::loadWhole(const QString& path) {
    const auto asRead = platform::FileWatch::State::of(path);
    ListFile file(path, ListSplit::Whole);
    ++loads_;
    list_->makeStrings([&file] { return file.store(); });
    told_ = false;
    watch_->watch(path, asRead); // the list shows this file now: follow it
}

void CredentialList::reloadLines(const QString& path) {
    const auto asRead = platform::FileWatch::State::of(path);
    ListFile file(path, ListSplit::NonEmptyLines);
    ++loads_;
    list_->makeStrings([&file] { return file.store(); });
    told_ = false;
    watch_->watch(path, asRead);
}

void CredentialList::followWhenThere(const QString& path) {
    if (!path.isEmpty())
        watch_->watch(path, platform::FileWatch::State::of(path));
}

// Another program changed the file the list shows, in place or by a replace:
// the list follows, the current row kept where it can be. The file is read and
// split behind the window, so keys and paint never wait for a large file; one
// reload runs at a time, and a change while it runs is read once it is over.
void CredentialList::follow(const QString&) {
    if (running_) {
        again_ = true;
        return;
    }
    startReading();
}

void CredentialList::startReading() {
    running_ = true;
    again_ = false;
    reading_.setFuture(QtConcurrent::run(&pool_, [path = watch_->path(), loads = loads_] {
        platform::yieldToTheWindow();
        Read read{path, loads, nullptr, {}};
        read.failure.run([&] {
            ListFile file(path, ListSplit::Whole);
            read.lines = std::make_shared<LineStore>(file.store());
        });
        return read;
    }));
}

// Quietly, also in the locked layout: a file gone for a moment or caught in
// the middle of a write leaves the list as it was, and the next change is
// followed again. One that is there but cannot be shown (a folder in its
// place, a file over the size ceiling) is said once, and its old rows go.
void CredentialList::takeRead() {
    running_ = false;
    const Read read = reading_.result();
    if (again_) {
        startReading();
        return;
    }
    if (read.loads != loads_ || read.path != watch_->path())
        return; // the program loaded a file itself meanwhile
    if (read.lines) {
        told_ = false;
        show(std::move(*read.lines));
        return;
    }
    if (platform::pathExists(read.path))
        cannotShow(read);
}

// The old lines of a large file take a while to free: that is done behind the
// window too.
void CredentialList::show(LineStore lines) {
    auto old = std::make_shared<LineStore>(list_->followStrings(std::move(lines)));
    if (old->size() > kFreedHere)
        (void)QtConcurrent::run(&pool_, [old = std::move(old)]() mutable { old.reset(); });
}

void CredentialList::cannotShow(const Read& read) {
    show(LineStore());
    if (told_)
        return;
    told_ = true;
    ui::guarded([&read] {
        try {
            read.failure.throwFirst();
        } catch (const platform::FileTooLarge&) {
            throw;
        } catch (const std::exception&) {
            if (platform::isFile(read.path))
                throw;
            throw Error(Message::ListFileNotAFile, {read.path});
        }
    });
}

} // namespace kv
