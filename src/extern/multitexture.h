// multitexture.h -- the ARB multitexture entry points, fetched once the GL context exists.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

extern PFNGLACTIVETEXTUREARBPROC kova_glActiveTextureARB;
extern PFNGLMULTITEXCOORD2FARBPROC kova_glMultiTexCoord2fARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC kova_glClientActiveTextureARB;

// Fetches the three entry points from the current context; 1 when all were found.
int kovaLoadMultitexture();
