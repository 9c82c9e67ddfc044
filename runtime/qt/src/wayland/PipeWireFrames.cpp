// SPDX-License-Identifier: MIT
#include "PipeWireFrames.h"

#include <dlfcn.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// The few calls of libpipewire-0.3 this takes, found at run time; its inline helpers (the
// loop's, the pod builder's) come from its headers.
struct PipeWire {
    // Each field takes its type from the header's declaration, so a call through the pointer is
    // checked like a direct one. decltype does not evaluate its operand, so naming the functions
    // here leaves no link-time need for the library.
    decltype(&pw_init) init;
    decltype(&pw_loop_new) loop_new;
    decltype(&pw_loop_destroy) loop_destroy;
    decltype(&pw_context_new) context_new;
    decltype(&pw_context_destroy) context_destroy;
    decltype(&pw_context_connect) context_connect;
    decltype(&pw_core_disconnect) core_disconnect;
    decltype(&pw_stream_new) stream_new;
    decltype(&pw_stream_destroy) stream_destroy;
    decltype(&pw_stream_add_listener) stream_add_listener;
    decltype(&pw_stream_connect) stream_connect;
    decltype(&pw_stream_update_params) stream_update_params;
    decltype(&pw_stream_dequeue_buffer) stream_dequeue_buffer;
    decltype(&pw_stream_queue_buffer) stream_queue_buffer;
    decltype(&pw_properties_new) properties_new;
};

// Loaded once and kept: the library's own threads and globals outlive any one capture.
const PipeWire* LoadPipeWire() {
    // The static is set up once, on the first call, and a failure is kept too: if the library or
    // one symbol is missing, later calls return null without trying again.
    static const std::optional<PipeWire> loaded = []() -> std::optional<PipeWire> {
        void* lib = dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return std::nullopt;
        bool all = true;
        // Looks up one symbol and casts it to the type of the field it fills. One miss clears
        // `all` for good, so a library with only some of the calls is refused as a whole and no
        // field is ever called while null.
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn;
        };
        PipeWire pw{};
        find(pw.init, "pw_init");
        find(pw.loop_new, "pw_loop_new");
        find(pw.loop_destroy, "pw_loop_destroy");
        find(pw.context_new, "pw_context_new");
        find(pw.context_destroy, "pw_context_destroy");
        find(pw.context_connect, "pw_context_connect");
        find(pw.core_disconnect, "pw_core_disconnect");
        find(pw.stream_new, "pw_stream_new");
        find(pw.stream_destroy, "pw_stream_destroy");
        find(pw.stream_add_listener, "pw_stream_add_listener");
        find(pw.stream_connect, "pw_stream_connect");
        find(pw.stream_update_params, "pw_stream_update_params");
        find(pw.stream_dequeue_buffer, "pw_stream_dequeue_buffer");
        find(pw.stream_queue_buffer, "pw_stream_queue_buffer");
        find(pw.properties_new, "pw_properties_new");
        if (!all) return std::nullopt;
        // pw_init has to come before the other calls; here it runs once, and only when every
        // symbol was found.
        pw.init(nullptr, nullptr);
        return pw;
    }();
    // The pointer leads into the static, so it stays valid for every Reader and Connection that
    // keeps it.
    return loaded ? &*loaded : nullptr;
}

// The packed 32-bit formats a screen cast comes in, and the Qt format of the same bytes.
constexpr std::array<std::pair<spa_video_format, QImage::Format>, 4> kFormats{{
    {SPA_VIDEO_FORMAT_BGRx, QImage::Format_RGB32},
    {SPA_VIDEO_FORMAT_BGRA, QImage::Format_RGB32},
    {SPA_VIDEO_FORMAT_RGBx, QImage::Format_RGBX8888},
    {SPA_VIDEO_FORMAT_RGBA, QImage::Format_RGBX8888},
}};

// SPA names the channels in memory order, while RGB32 is a 0xffRRGGBB word, which lies as B, G, R,
// x on a little-endian machine. Format_Invalid is the answer for anything outside the table;
// Negotiated turns it into a failure and Keep passes the buffer over.
QImage::Format QtFormat(spa_video_format format) {
    for (const auto& [spa, qt] : kFormats)
        if (spa == format) return qt;
    return QImage::Format_Invalid;
}

// One node's stream: it negotiates, keeps the first whole frame, and then only waits.
struct Reader {
    const PipeWire* pw = nullptr;
    pw_stream* stream = nullptr;
    // The stream links this hook into its listener list, so the Reader must not move or go away
    // while the stream lives.
    spa_hook listener{};
    // Filled in by Negotiated and read by Keep for each buffer's size and format; until then it is
    // all zero, and Keep takes nothing.
    spa_video_info_raw format{};
    QImage frame;
    std::string failure;

    ~Reader() {
        if (stream) pw->stream_destroy(stream);
    }
    // Either a frame or a failure ends the wait for this node; TakePipeWireFrames loops until this
    // holds for every reader or time runs out.
    bool Done() const { return !frame.isNull() || !failure.empty(); }

    // Runs when the stream's format is set or cleared. A null param means cleared, and there is
    // nothing to answer. Otherwise the reply says which kinds of buffer this end accepts.
    void Negotiated(const spa_pod* param) {
        if (!param || spa_format_video_raw_parse(param, &format) < 0) return;
        if (QtFormat(format.format) == QImage::Format_Invalid) {
            failure = "the screen cast came in a format not known";
            return;
        }
        // Buffers the process can read: memory it maps, never a GPU's.
        std::array<std::uint8_t, 256> storage{};
        spa_pod_builder b = SPA_POD_BUILDER_INIT(storage.data(), storage.size());
        // The choice is a bit mask of data types: bit 1 for MemPtr and bit 2 for MemFd, so 6 in
        // all. The object is built inside `storage`, which therefore has to live until the update
        // call below.
        const spa_pod* buffers = static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
                                       SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw->stream_update_params(stream, &buffers, 1);
    }

    // Every buffer taken is handed back, also once a frame is kept; otherwise the stream would run
    // out of buffers. Keep copies the pixels, so nothing refers to the buffer after it is queued.
    void Process() {
        pw_buffer* buffer = pw->stream_dequeue_buffer(stream);
        if (!buffer) return;
        if (frame.isNull()) Keep(*buffer->buffer);
        pw->stream_queue_buffer(stream, buffer);
    }

    // A frame is kept only whole: a buffer that carries only the pointer's metadata, or less
    // than the picture, is passed over.
    void Keep(const spa_buffer& buffer) {
        const QImage::Format qt = QtFormat(format.format);
        if (buffer.n_datas < 1 || qt == QImage::Format_Invalid) return;
        const spa_data& d = buffer.datas[0];
        const int width = int(format.size.width), height = int(format.size.height);
        if (!d.data || !d.chunk || width <= 0 || height <= 0) return;
        if (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) return;
        // A chunk that gives no positive stride is read as tightly packed, four bytes to a pixel.
        const std::uint32_t stride = d.chunk->stride > 0 ? std::uint32_t(d.chunk->stride) : std::uint32_t(width) * 4;
        // The last row needs only its pixels, not its padding. For 1920x1080 with a stride of 7744
        // that is 7744 * 1079 + 7680 = 8363456 bytes. The sum is done in 64 bits so that a large
        // picture cannot wrap it.
        const std::uint64_t need = std::uint64_t(stride) * std::uint32_t(height - 1) + std::uint32_t(width) * 4;
        // The offset is compared with maxsize first, because the subtraction after it is unsigned
        // and would wrap to a huge number for an offset past the end.
        if (stride < std::uint32_t(width) * 4 || d.chunk->size < need || d.chunk->offset > d.maxsize ||
            d.maxsize - d.chunk->offset < need)
            return;
        const auto* bits = static_cast<const std::uint8_t*>(d.data) + d.chunk->offset;
        // The rows are copied one by one since the source stride may be wider than the image's
        // own.
        QImage image(width, height, qt);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), bits + std::size_t(y) * stride, std::size_t(width) * 4);
        // Puts the red-first formats into RGB32's order; for the blue-first ones the format is the
        // same already.
        image = image.convertToFormat(QImage::Format_RGB32);
        // The byte past red, green and blue is padding or an alpha that a desktop does not use.
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            // For example, 0x00336699 becomes 0xff336699, so the colour stays and the top byte is
            // full.
            for (int x = 0; x < width; ++x) row[x] |= 0xff000000u;
        }
        // Setting `frame` is what makes Done true and Process stop keeping, so it comes last,
        // after the pixels are complete.
        frame = std::move(image);
    }

    void StateChanged(pw_stream_state state, const char* error) {
        // TakePipeWireFrames looks at `failure` before `frame`, so an error counts even when it
        // comes after the frame was kept.
        if (state == PW_STREAM_STATE_ERROR) failure = std::string("the screen cast failed: ") + (error ? error : "?");
        // Once a frame is there, the end of the cast no longer matters.
        if (state == PW_STREAM_STATE_UNCONNECTED && frame.isNull()) failure = "the screen cast ended before a frame";
    }

    // Sets up the stream and asks for the node; false means the stream could not be made or the
    // request was refused at once. Later trouble arrives through StateChanged while the loop runs.
    bool Connect(pw_core* core, std::uint32_t node) {
        // The stream takes ownership of the properties, so they are not freed here.
        stream = pw->stream_new(core, "velquine-snapshot",
                                pw->properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                   PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!stream) return false;
        // The stream keeps a pointer to this table rather than a copy, hence the static. One table
        // serves every Reader, since each callback gets its own Reader as `self`.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char* error) {
                static_cast<Reader*>(self)->StateChanged(state, error);
            };
            e.param_changed = [](void* self, std::uint32_t id, const spa_pod* param) {
                if (id == SPA_PARAM_Format) static_cast<Reader*>(self)->Negotiated(param);
            };
            e.process = [](void* self) { static_cast<Reader*>(self)->Process(); };
            return e;
        }();
        // Added before connecting, so that no state change or format is missed.
        pw->stream_add_listener(stream, &listener, &events, this);

        std::array<std::uint8_t, 1024> storage{};
        spa_pod_builder b = SPA_POD_BUILDER_INIT(storage.data(), storage.size());
        const spa_rectangle minSize{1, 1}, maxSize{16384, 16384}, anySize{1920, 1080};
        const spa_fraction minRate{0, 1}, maxRate{1000, 1}, anyRate{30, 1};
        // In an enum choice the first value is the preferred one and the rest are the
        // alternatives, which is why BGRx stands twice and the count is 5 for four formats. A
        // range likewise gives its preferred value, then the least and the greatest. The least
        // rate of 0/1 lets in casts of variable rate. A format added here also needs a row in
        // kFormats.
        const spa_pod* formats = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&anySize, &minSize, &maxSize),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&anyRate, &minRate, &maxRate)));
        // MAP_BUFFERS has the library map each buffer's memory, which is what gives Keep a `data`
        // pointer to read. AUTOCONNECT leaves linking the stream to the node to the session
        // manager.
        const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
        return pw->stream_connect(stream, PW_DIRECTION_INPUT, node, flags, &formats, 1) == 0;
    }
};

// A loop, a context and a connection to the daemon of its own, undone in order.
struct Connection {
    const PipeWire* pw;
    pw_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;

    // Each step needs the one before it, so the first failure leaves the rest null. A caller has
    // to test only `core`.
    explicit Connection(const PipeWire* p) : pw(p) {
        loop = pw->loop_new(nullptr);
        if (loop) context = pw->context_new(loop, nullptr, 0);
        if (context) core = pw->context_connect(context, nullptr, 0);
    }
    ~Connection() {
        if (core) pw->core_disconnect(core);
        if (context) pw->context_destroy(context);
        if (loop) pw->loop_destroy(loop);
    }
};

}  // namespace

std::optional<std::vector<QImage>> TakePipeWireFrames(const std::vector<std::uint32_t>& nodes, Deadline deadline,
                                                      std::string& why) {
    const PipeWire* pw = LoadPipeWire();
    if (!pw) {
        why = "no PipeWire";
        return std::nullopt;
    }
    Connection connection(pw);
    if (!connection.core) {
        why = "no PipeWire";
        return std::nullopt;
    }
    // Destroyed before the connection, which owns what they hold.
    std::vector<std::unique_ptr<Reader>> readers;
    // Each Reader has a heap place of its own because its stream holds its address; growing the
    // vector moves only the pointers.
    for (std::uint32_t node : nodes) {
        auto reader = std::make_unique<Reader>();
        reader->pw = pw;
        if (!reader->Connect(connection.core, node)) {
            why = "the screen cast's stream could not be opened";
            return std::nullopt;
        }
        readers.push_back(std::move(reader));
    }
    auto allDone = [&] { return std::all_of(readers.begin(), readers.end(), [](const auto& r) { return r->Done(); }); };
    // The callbacks run inside pw_loop_iterate on this thread, so the readers need no locks.
    pw_loop_enter(connection.loop);
    while (!allDone()) {
        const int left = MsLeft(deadline);
        if (left == 0) break;
        // Waits for at most 100 ms at a time, then looks at the readers and the deadline again.
        // With 250 ms left and no events, the waits are about 100, 100 and 50.
        pw_loop_iterate(connection.loop, std::min(left, 100));
    }
    pw_loop_leave(connection.loop);
    std::vector<QImage> frames;
    // Readers stand in the order of `nodes`, and so do the frames. One node without a frame gives
    // up the whole result.
    for (const auto& reader : readers) {
        if (!reader->failure.empty()) {
            why = reader->failure;
            return std::nullopt;
        }
        if (reader->frame.isNull()) {
            why = "the screen cast gave no frame in time (is WirePlumber, PipeWire's session manager, running?)";
            return std::nullopt;
        }
        frames.push_back(reader->frame);
    }
    return frames;
}
