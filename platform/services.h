#pragma once
// The one header through which the program reaches the platform: the real Windows and
// DirectX SDK on Windows, the portable layer's declarations of the same names elsewhere.

#ifdef _WIN32
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <dinput.h>
#else
#include "platform/portable/include/win32_api.h"
#include "platform/portable/include/d3d9_api.h"
#include "platform/portable/include/d3dx9_api.h"
#include "platform/portable/include/dinput_api.h"
#endif
