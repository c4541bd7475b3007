// glbuffers.h -- the vertex buffer and multi-draw entry points (OpenGL 1.5 and 1.4), fetched
// once the GL context exists.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

extern PFNGLGENBUFFERSPROC kova_glGenBuffers;
extern PFNGLDELETEBUFFERSPROC kova_glDeleteBuffers;
extern PFNGLBINDBUFFERPROC kova_glBindBuffer;
extern PFNGLBUFFERDATAPROC kova_glBufferData;
extern PFNGLMULTIDRAWARRAYSPROC kova_glMultiDrawArrays;

// Fetches the five entry points from the current context; 1 when the context is OpenGL 1.5
// or later and all were found.
int kovaLoadBufferObjects();
