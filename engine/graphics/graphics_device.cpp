#include "engine/graphics/graphics_device.h"

#include <cstdlib>

GraphicsDevice::GraphicsDevice() = default;

GraphicsDevice::~GraphicsDevice() { Release(); }

int GraphicsDevice::Create(host::window::WindowHandle window, InstanceHandle, u32 width, u32 height, u32) {
    Release();
    if (!window || width == 0 || height == 0) return 0;
    backBuffer_ = static_cast<u32*>(std::malloc(static_cast<size_t>(width) * height * sizeof(u32)));
    if (!backBuffer_) return 0;
    window_ = window;
    width_ = width;
    height_ = height;
    lost_ = 0;
    Clear();
    return 1;
}

void GraphicsDevice::Release() {
    std::free(backBuffer_);
    backBuffer_ = nullptr;
    window_ = nullptr;
    width_ = height_ = 0;
    lost_ = 0;
    inScene_ = 0;
    clearColour_ = 0xFF000000u;
}

int GraphicsDevice::ResetDevice() {
    Release();
    return 1;
}

int GraphicsDevice::BeginFrame(int clear) {
    if (!window_ || lost_) return 0;
    if (!inScene_) {
        if (clear) Clear();
        inScene_ = 1;
    }
    return 1;
}

int GraphicsDevice::Clear() {
    if (!backBuffer_) return 0;
    const size_t count = static_cast<size_t>(width_) * height_;
    for (size_t i = 0; i < count; ++i) backBuffer_[i] = clearColour_;
    return 1;
}

int GraphicsDevice::EndFrame(int present) {
    if (!window_) return 1;
    if (lost_) return 0;
    inScene_ = 0;
    return present ? Present() : 1;
}

int GraphicsDevice::Present() {
    if (!window_) return 1;
    if (lost_) return 0;
    host::window::PresentFrame(window_, backBuffer_, static_cast<int>(width_), static_cast<int>(height_),
                               static_cast<int>(width_ * 4));
    return 1;
}
