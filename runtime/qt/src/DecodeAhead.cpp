// SPDX-License-Identifier: MIT
#include "DecodeAhead.h"

#include <QDirIterator>
#include <QImageReader>

#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace {

bool IsPictureFile(const QString& path) {
    for (const char* suffix : {".jpg", ".jpeg", ".gif", ".ico"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

// The decoder whose thread runs, for the fork handler.
std::atomic<DecodeAhead*> running{nullptr};

void FinishBeforeFork() {
    if (DecodeAhead* decoder = running.load()) decoder->Finish();
}

}  // namespace

std::vector<QImage> DecodeAhead::DecodeImages(const QString& path) {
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

DecodeAhead::~DecodeAhead() { Finish(); }

void DecodeAhead::Finish() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    thread_.join();
    DecodeAhead* self = this;
    running.compare_exchange_strong(self, nullptr);
}

void DecodeAhead::Start() {
    if (thread_.joinable()) return;
    for (QDirIterator it(":/", QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (IsPictureFile(path)) files_[path];
    }
    static const bool forkHandled = pthread_atfork(FinishBeforeFork, nullptr, nullptr) == 0;
    if (!forkHandled) return;  // decoded as they are asked for
    finishing_ = false;
    running = this;
    thread_ = std::thread([this] { Run(); });
}

// Files go to whichever side asks first: a caller that finds its file still waiting decodes it
// itself rather than wait for the others. The thread works in the order of the names, the
// order in which the pictures come to be drawn.
void DecodeAhead::Run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        const auto next =
            std::find_if(files_.begin(), files_.end(), [](const auto& f) { return f.second.state == State::Waiting; });
        if (next == files_.end() || finishing_) return;
        next->second.state = State::Decoding;
        lock.unlock();
        std::vector<QImage> images = DecodeImages(next->first);
        lock.lock();
        next->second.images = std::move(images);
        next->second.state = State::Done;
        done_.notify_all();
    }
}

std::optional<std::vector<QImage>> DecodeAhead::Take(const QString& path) {
    std::unique_lock lock(mutex_);
    const auto file = files_.find(path);
    if (file == files_.end()) return std::nullopt;
    Entry& entry = file->second;
    if (entry.state == State::Waiting) {
        files_.erase(file);
        return std::nullopt;
    }
    done_.wait(lock, [&] { return entry.state == State::Done; });
    std::vector<QImage> images = std::move(entry.images);
    files_.erase(file);
    return images;
}
