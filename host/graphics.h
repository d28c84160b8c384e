#pragma once

#include "platform/services.h"

// The Direct3D objects of the render host; each may be none.
struct Graphics {
    LPDIRECT3D9 direct3D;
    LPDIRECT3DDEVICE9 device;
    LPDIRECT3DSURFACE9 backBuffer;
};
