/*
 * Keeps one macro list of pairs, an entry name and its OpenGL function, and expands it with a
 * different X for each use: here into null pointer fields, in Load into assignments to those
 * fields. Control runs in a fixed order: a context is made current, GLEW is started on it, Load
 * copies the addresses, and only then can a call go through an entry. D3D9GL holds a table by
 * value and hands out a reference to it, so an entry replaced there takes effect at the next call
 * made through that reference. The list macro stays defined for files that include this one, while
 * the small helper macros are undefined after use.
 */
#pragma once
// The OpenGL functions our Direct3D 9 device calls, as one table filled once
// its context exists. The device and its effects' programs call OpenGL only
// through the table, so a tool can stand between them and OpenGL by putting
// functions of its own in its entries that pass each call on (the call
// counter of the tests and benchmarks does). The functions are listed once,
// in VELK_D3D9_GL_ENTRY_POINTS, so that the table, its loader and such a tool
// are made from the same list. Main thread only.

#include <GL/glew.h>

#include <type_traits>

// X(entry, OpenGL function) for every function the device calls.
#define VELK_D3D9_GL_ENTRY_POINTS(X)                                                                                  \
    X(ActiveTexture, glActiveTexture)                                                                                 \
    X(AlphaFunc, glAlphaFunc)                                                                                         \
    X(AttachShader, glAttachShader)                                                                                   \
    X(BindAttribLocation, glBindAttribLocation)                                                                       \
    X(BindBuffer, glBindBuffer)                                                                                       \
    X(BindFramebuffer, glBindFramebuffer)                                                                             \
    X(BindRenderbuffer, glBindRenderbuffer)                                                                           \
    X(BindTexture, glBindTexture)                                                                                     \
    X(BlendFunc, glBlendFunc)                                                                                         \
    X(BufferData, glBufferData)                                                                                       \
    X(BufferSubData, glBufferSubData)                                                                                 \
    X(Clear, glClear)                                                                                                 \
    X(ClearColor, glClearColor)                                                                                       \
    X(ClearDepth, glClearDepth)                                                                                       \
    X(ClearStencil, glClearStencil)                                                                                   \
    X(ClientWaitSync, glClientWaitSync)                                                                               \
    X(ColorMask, glColorMask)                                                                                         \
    X(CompileShader, glCompileShader)                                                                                 \
    X(CompressedTexImage2D, glCompressedTexImage2D)                                                                   \
    X(CompressedTexSubImage2D, glCompressedTexSubImage2D)                                                             \
    X(CreateProgram, glCreateProgram)                                                                                 \
    X(CreateShader, glCreateShader)                                                                                   \
    X(CullFace, glCullFace)                                                                                           \
    X(DeleteBuffers, glDeleteBuffers)                                                                                 \
    X(DeleteFramebuffers, glDeleteFramebuffers)                                                                       \
    X(DeleteProgram, glDeleteProgram)                                                                                 \
    X(DeleteRenderbuffers, glDeleteRenderbuffers)                                                                     \
    X(DeleteShader, glDeleteShader)                                                                                   \
    X(DeleteSync, glDeleteSync)                                                                                       \
    X(DeleteTextures, glDeleteTextures)                                                                               \
    X(DepthFunc, glDepthFunc)                                                                                         \
    X(DepthMask, glDepthMask)                                                                                         \
    X(DepthRange, glDepthRange)                                                                                       \
    X(Disable, glDisable)                                                                                             \
    X(DisableVertexAttribArray, glDisableVertexAttribArray)                                                           \
    X(DrawArrays, glDrawArrays)                                                                                       \
    X(DrawElements, glDrawElements)                                                                                   \
    X(Enable, glEnable)                                                                                               \
    X(EnableVertexAttribArray, glEnableVertexAttribArray)                                                             \
    X(FenceSync, glFenceSync)                                                                                         \
    X(Finish, glFinish)                                                                                               \
    X(FramebufferRenderbuffer, glFramebufferRenderbuffer)                                                             \
    X(FramebufferTexture2D, glFramebufferTexture2D)                                                                   \
    X(FrontFace, glFrontFace)                                                                                         \
    X(GenBuffers, glGenBuffers)                                                                                       \
    X(GenFramebuffers, glGenFramebuffers)                                                                             \
    X(GenRenderbuffers, glGenRenderbuffers)                                                                           \
    X(GenTextures, glGenTextures)                                                                                     \
    X(GenerateMipmap, glGenerateMipmap)                                                                               \
    X(GetActiveUniform, glGetActiveUniform)                                                                           \
    X(GetProgramInfoLog, glGetProgramInfoLog)                                                                         \
    X(GetProgramiv, glGetProgramiv)                                                                                   \
    X(GetShaderInfoLog, glGetShaderInfoLog)                                                                           \
    X(GetShaderiv, glGetShaderiv)                                                                                     \
    X(GetUniformLocation, glGetUniformLocation)                                                                       \
    X(LinkProgram, glLinkProgram)                                                                                     \
    X(PixelStorei, glPixelStorei)                                                                                     \
    X(PolygonMode, glPolygonMode)                                                                                     \
    X(PolygonOffset, glPolygonOffset)                                                                                 \
    X(ReadPixels, glReadPixels)                                                                                       \
    X(RenderbufferStorage, glRenderbufferStorage)                                                                     \
    X(Scissor, glScissor)                                                                                             \
    X(ShaderSource, glShaderSource)                                                                                   \
    X(StencilMask, glStencilMask)                                                                                     \
    X(TexImage2D, glTexImage2D)                                                                                       \
    X(TexParameterfv, glTexParameterfv)                                                                               \
    X(TexParameteri, glTexParameteri)                                                                                 \
    X(TexSubImage2D, glTexSubImage2D)                                                                                 \
    X(Uniform1fv, glUniform1fv)                                                                                       \
    X(Uniform1i, glUniform1i)                                                                                         \
    X(Uniform1iv, glUniform1iv)                                                                                       \
    X(Uniform2fv, glUniform2fv)                                                                                       \
    X(Uniform2iv, glUniform2iv)                                                                                       \
    X(Uniform3fv, glUniform3fv)                                                                                       \
    X(Uniform3iv, glUniform3iv)                                                                                       \
    X(Uniform4fv, glUniform4fv)                                                                                       \
    X(Uniform4iv, glUniform4iv)                                                                                       \
    X(UniformMatrix2fv, glUniformMatrix2fv)                                                                           \
    X(UniformMatrix3fv, glUniformMatrix3fv)                                                                           \
    X(UniformMatrix4fv, glUniformMatrix4fv)                                                                           \
    X(UseProgram, glUseProgram)                                                                                       \
    X(VertexAttribPointer, glVertexAttribPointer)                                                                     \
    X(Viewport, glViewport)

// A plain set of function pointers with no link back to the context: it owns nothing, needs no
// clean-up, and a copy of it is a full second table. Every entry is null until Load has run, and
// calling a null entry is undefined, so Load has to come before the first OpenGL call. Load asks
// the context for nothing itself; it takes what GLEW's pointers hold at that moment, and a later
// change to them does not reach the table. Running Load again overwrites every entry, so functions
// put in by a tool must go in after it, and the tool must first save the old pointers it passes
// calls on to.
struct D3D9GLEntryPoints
{
    // The pointer type of an OpenGL function, whether the system library
    // gives it as a function (OpenGL 1.1) or GLEW as a pointer (the later ones).
    template <class Function>
    using Pointer = std::add_pointer_t<std::remove_pointer_t<Function>>;

// Declares one field per pair, with its type taken from the OpenGL function itself, so arguments,
// result and calling convention match without being written out. X(Clear, glClear) gives a field
// Clear: decltype(glClear) is a function type, remove_pointer leaves it alone and add_pointer
// makes it a pointer. X(ActiveTexture, glActiveTexture) starts from GLEW's pointer variable:
// remove_pointer strips the pointer and add_pointer puts it back, so it does not end as a pointer
// to a pointer. Both therefore have the same form and are called alike. decltype only looks at the
// type, so nothing is read from GLEW when a table is constructed.
#define VELK_D3D9_GL_ENTRY_POINT_FIELD(entry, function) Pointer<decltype(function)> entry = nullptr;
    // The helper's name is passed without parentheses, so it arrives as X unexpanded and is
    // applied to each pair when the list is scanned again. The semicolon comes from the helper,
    // which is why none follows here. To add a function, add one pair to the list; the field and
    // its assignment in Load then both appear. Each line of the list but the last needs its
    // closing backslash, or the macro ends early. An entry name may appear only once and may not
    // be Load, since either would declare the same member twice. The list's order sets the order
    // of the fields in memory, but Load assigns by name and does not depend on it.
    VELK_D3D9_GL_ENTRY_POINTS(VELK_D3D9_GL_ENTRY_POINT_FIELD)
#undef VELK_D3D9_GL_ENTRY_POINT_FIELD

    // Every entry from the current context; GLEW must have been started on it.
    void Load();
};
