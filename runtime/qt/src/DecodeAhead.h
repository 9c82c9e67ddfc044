// SPDX-License-Identifier: MIT
#pragma once
// The program's embedded picture files decoded ahead, on a thread of their own, while the
// program starts, so that the start-up does not wait for them: the form's thread decodes only
// those it asks for before the other thread has come to them.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class DecodeAhead {
public:
    DecodeAhead() = default;
    ~DecodeAhead();  // Finish()
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Starts decoding every picture file embedded under ":/". Call it once, from the main
    // thread, while the application object exists and will outlive the decoding: some
    // decoders paint, and painting needs it.
    void Start();

    // Ends the decoding once the file now being decoded is done, and joins the thread; files
    // not decoded yet are then decoded by whoever takes them. Called on every way out: the
    // program's end, and every fork (the child has no such thread, and must not think it has
    // one to join), which waits for it in the parent.
    void Finish();

    // The images of `path` (every image of an icon file, else one), in the file's own format;
    // empty when decoding failed. Nothing when `path` is not among those decoded ahead: then
    // the caller decodes it itself. Each file is handed out once.
    std::optional<std::vector<QImage>> Take(const QString& path);

    // Decodes every image of the picture file at `path`; empty when it cannot.
    static std::vector<QImage> DecodeImages(const QString& path);

private:
    enum class State { Waiting, Decoding, Done };
    struct Entry {
        State state = State::Waiting;
        std::vector<QImage> images;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable done_;
    std::map<QString, Entry> files_;
    bool finishing_ = false;  // under mutex_
    std::thread thread_;
};
