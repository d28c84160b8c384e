/*
 * Locks the whole back buffer for direct pixel writes and stores its address and pitch, which stay
 * valid only until the matching Unlock.
 */
#include "host/back_buffer_writer.h"

bool BackBufferWriter::Lock()
{
    if (graphics.backBuffer == nullptr) {
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(graphics.backBuffer->LockRect(&locked, nullptr, 0))) {
        return false;
    }
    pitch = locked.Pitch;
    pixels = static_cast<std::uint32_t*>(locked.pBits);
    return true;
}

void BackBufferWriter::Unlock()
{
    if (graphics.backBuffer != nullptr) {
        graphics.backBuffer->UnlockRect();
    }
}
