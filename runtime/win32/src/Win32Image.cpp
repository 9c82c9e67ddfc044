// SPDX-License-Identifier: MIT
#include "win32backend/Win32Image.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A COM pointer that lets go of its object.
template <class T>
class Com {
public:
    Com() = default;
    ~Com() {
        // The pointer stays null when the call that should have filled it failed.
        if (p_) p_->Release();
    }
    // A copy would release the same reference twice.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // For filling an empty pointer: an object already held would be overwritten without being
    // released.
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

// ":/assets/picture7.gif" is the resource PICTURE7_GIF.
std::string ResourceName(const std::string& path) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
    // taken.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can have.
    for (char& c : name) c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool IsIconFile(const std::string& path) {
    // ResourceName turns ".ico" or ".ICO" into "_ICO", so the test ignores case. The length test
    // comes first so that the subtraction cannot wrap.
    return path.size() >= 4 && ResourceName(path.substr(path.size() - 4)) == "_ICO";
}

// The bytes of an RCDATA resource of the program, which stay mapped while it runs.
bool ResourceBytes(const std::string& name, const BYTE*& data, DWORD& size) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    size = SizeofResource(module, found);
    return data && size > 0;
}

// Decodes a picture file (JPEG, GIF) into a DIB with Windows' own codecs.
Dib Decode(const BYTE* data, DWORD size) {
    // COM must already be initialised on the calling thread. Each failing step returns an empty
    // Dib, and the Com objects obtained so far release themselves.
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Out()))))
        return {};
    Com<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), size)))
        return {};
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())))
        return {};
    Com<IWICBitmapFrameDecode> frame;
    // Frame 0 alone is read, so an animated GIF becomes its first picture.
    if (FAILED(decoder->GetFrame(0, frame.Out()))) return {};
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    UINT width = 0, height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return {};
    Dib pixels({static_cast<int>(width), static_cast<int>(height)});
    if (pixels.IsNull()) return {};
    // At 4 bytes a pixel the rows need no padding: a width of 100 gives a stride of 400.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(pixels.Pixels()))))
        return {};
    return pixels;
}

// The program's icon (resource 1) at the sizes Windows shows on a window, and as pixels the
// largest of its images drawn over black.
std::shared_ptr<Win32Image> ProgramIcon() {
    HMODULE module = GetModuleHandleA(nullptr);
    // Loaded without LR_SHARED, so each icon is ours to destroy.
    const auto load = [module](int cx, int cy) {
        return static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
    };
    HICON big = load(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    HICON little = load(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    HICON largest = load(48, 48);
    // All three or nothing: if one fails, those that did load are destroyed here.
    if (!big || !little || !largest) {
        for (HICON icon : {big, little, largest})
            if (icon) DestroyIcon(icon);
        return nullptr;
    }
    Dib pixels({48, 48});
    DrawIconEx(pixels.Dc(), 0, 0, largest, 48, 48, 0, nullptr, DI_NORMAL);
    DestroyIcon(largest);
    auto image = std::make_shared<Win32Image>(std::move(pixels));
    // The image takes over these two icons; the largest was needed just for its pixels.
    image->SetIcons(big, little);
    return image;
}

}  // namespace

Win32Image::Win32Image(Dib pixels) : pixels_(std::move(pixels)) {}

Win32Image::~Win32Image() {
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

backend::Rgb Win32Image::PixelAt(int x, int y) const {
    // Rows follow each other without gaps, and nothing is checked: x and y must lie inside the
    // picture. The row is widened before multiplying so that the product does not overflow an int.
    const std::uint32_t word = pixels_.Pixels()[static_cast<std::size_t>(y) * pixels_.Size().width + x];
    // The DIB word has red in its high byte and Rgb has it in the low one: 0x00112233 becomes
    // 0x00332211.
    return ((word >> 16) & 0xFF) | (word & 0xFF00) | ((word & 0xFF) << 16);
}

const Dib& Win32Image::ScaledTo(backend::Size size) const {
    if (size == pixels_.Size()) return pixels_;
    // One scaled copy is kept, so repeated paints at one size scale once. Asking for another size
    // replaces it, which also changes what an earlier returned reference shows. If the new Dib
    // cannot be made, the result is null.
    if (scaled_.Size() != size) {
        scaled_ = Dib(size);
        if (!scaled_.IsNull()) {
            // HALFTONE averages the source pixels that fall on each target pixel: a smooth
            // scaling, where the default would drop rows and columns.
            SetStretchBltMode(scaled_.Dc(), HALFTONE);
            // Windows asks for the brush origin to be set again after choosing HALFTONE, or its
            // pattern may be misaligned.
            SetBrushOrgEx(scaled_.Dc(), 0, 0, nullptr);
            StretchBlt(scaled_.Dc(), 0, 0, size.width, size.height, pixels_.Dc(), 0, 0, pixels_.Size().width,
                       pixels_.Size().height, SRCCOPY);
        }
    }
    return scaled_;
}

void Win32Image::SetIcons(HICON big, HICON little) {
    bigIcon_ = big;
    smallIcon_ = little;
}

std::shared_ptr<Win32Image> DecodeResourcePicture(const std::string& name) {
    // Any name ending in .ico gives the program's own icon; the rest of the name is not looked at.
    if (IsIconFile(name)) return ProgramIcon();
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!ResourceBytes(ResourceName(name), data, size)) return nullptr;
    Dib pixels = Decode(data, size);
    if (pixels.IsNull()) return nullptr;
    return std::make_shared<Win32Image>(std::move(pixels));
}

std::shared_ptr<Win32Image> CopyOf(const Dib& source) {
    Dib copy(source.Size());
    if (copy.IsNull()) return nullptr;
    // Counted in pixels; both Dibs have the same size and unpadded rows, so one memcpy moves the
    // whole picture.
    const auto words = static_cast<std::size_t>(source.Size().width) * source.Size().height;
    std::memcpy(copy.Pixels(), source.Pixels(), words * 4);
    return std::make_shared<Win32Image>(std::move(copy));
}
