#include "runtime/DecodeAhead.h"

#include <QDirIterator>
#include <QImageReader>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <iterator>
#include <thread>

namespace {

enum class State { Waiting, Decoding, Done };

struct Entry {
    State state = State::Waiting;
    std::vector<QImage> images;
};

// Files go to whichever side asks first: a caller that finds its file still waiting decodes it
// itself rather than wait for the others. The thread works from the last file back, since
// callers tend to ask in the order of the names.
struct Decoder {
    std::mutex mutex;
    std::condition_variable done;
    std::map<QString, Entry> files;
    std::thread thread;

    ~Decoder() {
        if (thread.joinable()) thread.join();
    }

    void Run() {
        for (;;) {
            std::unique_lock lock(mutex);
            auto last = std::find_if(files.rbegin(), files.rend(),
                                     [](const auto& f) { return f.second.state == State::Waiting; });
            if (last == files.rend()) return;
            const auto next = std::prev(last.base());
            next->second.state = State::Decoding;
            lock.unlock();
            std::vector<QImage> images = DecodeImages(next->first);
            lock.lock();
            next->second.images = std::move(images);
            next->second.state = State::Done;
            done.notify_all();
        }
    }
};

Decoder& TheDecoder() {
    static Decoder decoder;
    return decoder;
}

bool IsPictureFile(const QString& path) {
    for (const char* suffix : {".jpg", ".jpeg", ".gif", ".ico"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

std::vector<QImage> DecodeImages(const QString& path) {
    // Read by name: its suffix names the one image plugin to load. From a nameless buffer the
    // reader would load every plugin there is first, tens of milliseconds.
    QImageReader reader(path);
    reader.setAutoTransform(false);
    std::vector<QImage> images;
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToNextImage()) break;
        QImage image = reader.read();
        if (image.isNull()) break;
        images.push_back(std::move(image));
    }
    return images;
}

void StartDecodingAhead() {
    Decoder& d = TheDecoder();
    if (d.thread.joinable()) return;
    for (QDirIterator it(":/", QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (IsPictureFile(path)) d.files[path];
    }
    d.thread = std::thread([&d] { d.Run(); });
}

std::optional<std::vector<QImage>> TakeDecodedAhead(const QString& path) {
    Decoder& d = TheDecoder();
    std::unique_lock lock(d.mutex);
    const auto file = d.files.find(path);
    if (file == d.files.end()) return std::nullopt;
    Entry& entry = file->second;
    if (entry.state == State::Waiting) {
        d.files.erase(file);
        return std::nullopt;
    }
    d.done.wait(lock, [&] { return entry.state == State::Done; });
    std::vector<QImage> images = std::move(entry.images);
    d.files.erase(file);
    return images;
}
