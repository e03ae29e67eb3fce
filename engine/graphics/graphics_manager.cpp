#include "engine/graphics/graphics_manager.h"

GraphicsManager::GraphicsManager() = default;

GraphicsManager::~GraphicsManager() = default;

int GraphicsManager::InitDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                                u32 fullscreen) {
    return device.Create(window, instance, width, height, fullscreen);
}

int GraphicsManager::Init(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                          u32 fullscreen) {
    if (!InitDevice(window, instance, width, height, fullscreen)) return 0;
    CreateRenderTarget(0, width, height, TEXTURE_FORMAT_A8R8G8B8);
    CreateRenderTarget(1, width, height, TEXTURE_FORMAT_A8R8G8B8);
    return 1;
}

int GraphicsManager::Release(int) {
    device.Release();
    return 1;
}

int GraphicsManager::ReleaseAll() { return 1; }

int GraphicsManager::CreateTextTexture(int slot, u32, u32, u32, u32) {
    return slot >= 0 && slot < kTextTextureCount && device.HasDevice();
}

int GraphicsManager::CreateRenderTarget(int target, u32, u32, u32) {
    return target >= 0 && target < kRenderTargetCount && device.HasDevice();
}

int GraphicsManager::BeginRenderTarget(int target, int) {
    return target >= 0 && target < kRenderTargetCount && device.HasDevice();
}

int GraphicsManager::EndRenderTarget(int target) { return target >= 0 && target < kRenderTargetCount; }

int GraphicsManager::ClearRenderTarget(int target) {
    if (!BeginRenderTarget(target, 1)) return 0;
    EndRenderTarget(target);
    return 1;
}

int GraphicsManager::UpdateMovies(int) { return 1; }

int GraphicsManager::CheckDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                                 u32 fullscreen) {
    if (!device.IsLost()) return 0;
    if (!device.ResetDevice()) return 0;
    return Init(window, instance, width, height, fullscreen);
}
