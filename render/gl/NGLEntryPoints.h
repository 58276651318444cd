/*
 * Turns one list of OpenGL calls into a struct of typed function pointers and declares Load, which
 * fills them. A row pairs a field name with an OpenGL function; the struct expands the list to
 * declare the fields and Load expands it again to assign them, so a new row needs no second edit.
 * Fields begin null, so Load has to run before a call goes through one. Load writes over every
 * entry, so a replacement function goes in after it, and one that passes calls on must first save
 * the pointer it displaces.
 */
#pragma once
// The OpenGL functions the device (NGLDevice) calls, as one table filled once
// its context exists. The device and its state appliers call OpenGL only
// through the table, so a tool can stand between them and OpenGL by putting
// functions of its own in its entries that pass each call on (the call
// counter of the tests and benchmarks does). The functions are listed once,
// in VELK_GL_ENTRY_POINTS, so that the table, its loader and such a tool are
// made from the same list and cannot drift apart. Main thread only.

#include <GL/glew.h>

#include <type_traits>

// X(entry, OpenGL function) for every function the device calls.
#define VELK_GL_ENTRY_POINTS(X)                                                                                       \
    X(ActiveTexture, glActiveTexture)                                                                                 \
    X(AlphaFunc, glAlphaFunc)                                                                                         \
    X(AttachShader, glAttachShader)                                                                                   \
    X(BindBuffer, glBindBuffer)                                                                                       \
    X(BindFramebuffer, glBindFramebuffer)                                                                             \
    X(BindRenderbuffer, glBindRenderbuffer)                                                                           \
    X(BindTexture, glBindTexture)                                                                                     \
    X(BlendFunc, glBlendFunc)                                                                                         \
    X(BufferData, glBufferData)                                                                                       \
    X(CheckFramebufferStatus, glCheckFramebufferStatus)                                                               \
    X(Clear, glClear)                                                                                                 \
    X(ClearColor, glClearColor)                                                                                       \
    X(ClearDepth, glClearDepth)                                                                                       \
    X(ClearStencil, glClearStencil)                                                                                   \
    X(ColorMask, glColorMask)                                                                                         \
    X(CompileShader, glCompileShader)                                                                                 \
    X(CompressedTexImage2D, glCompressedTexImage2D)                                                                   \
    X(CreateProgram, glCreateProgram)                                                                                 \
    X(CreateShader, glCreateShader)                                                                                   \
    X(CullFace, glCullFace)                                                                                           \
    X(DeleteBuffers, glDeleteBuffers)                                                                                 \
    X(DeleteFramebuffers, glDeleteFramebuffers)                                                                       \
    X(DeleteProgram, glDeleteProgram)                                                                                 \
    X(DeleteRenderbuffers, glDeleteRenderbuffers)                                                                     \
    X(DeleteShader, glDeleteShader)                                                                                   \
    X(DeleteTextures, glDeleteTextures)                                                                               \
    X(DepthFunc, glDepthFunc)                                                                                         \
    X(DepthMask, glDepthMask)                                                                                         \
    X(DepthRange, glDepthRange)                                                                                       \
    X(DetachShader, glDetachShader)                                                                                   \
    X(Disable, glDisable)                                                                                             \
    X(DisableVertexAttribArray, glDisableVertexAttribArray)                                                           \
    X(DrawArrays, glDrawArrays)                                                                                       \
    X(DrawElements, glDrawElements)                                                                                   \
    X(Enable, glEnable)                                                                                               \
    X(EnableVertexAttribArray, glEnableVertexAttribArray)                                                             \
    X(FramebufferRenderbuffer, glFramebufferRenderbuffer)                                                             \
    X(FramebufferTexture2D, glFramebufferTexture2D)                                                                   \
    X(FrontFace, glFrontFace)                                                                                         \
    X(GenBuffers, glGenBuffers)                                                                                       \
    X(GenFramebuffers, glGenFramebuffers)                                                                             \
    X(GenRenderbuffers, glGenRenderbuffers)                                                                           \
    X(GenTextures, glGenTextures)                                                                                     \
    X(GenerateMipmap, glGenerateMipmap)                                                                               \
    X(GetActiveUniform, glGetActiveUniform)                                                                           \
    X(GetAttribLocation, glGetAttribLocation)                                                                         \
    X(GetBooleanv, glGetBooleanv)                                                                                     \
    X(GetIntegerv, glGetIntegerv)                                                                                     \
    X(GetProgramInfoLog, glGetProgramInfoLog)                                                                         \
    X(GetProgramiv, glGetProgramiv)                                                                                   \
    X(GetShaderInfoLog, glGetShaderInfoLog)                                                                           \
    X(GetShaderiv, glGetShaderiv)                                                                                     \
    X(GetTexImage, glGetTexImage)                                                                                     \
    X(GetUniformLocation, glGetUniformLocation)                                                                       \
    X(Hint, glHint)                                                                                                   \
    X(LinkProgram, glLinkProgram)                                                                                     \
    X(MapBuffer, glMapBuffer)                                                                                         \
    X(MapBufferRange, glMapBufferRange)                                                                               \
    X(PixelStorei, glPixelStorei)                                                                                     \
    X(PolygonMode, glPolygonMode)                                                                                     \
    X(PolygonOffset, glPolygonOffset)                                                                                 \
    X(RenderbufferStorage, glRenderbufferStorage)                                                                     \
    X(Scissor, glScissor)                                                                                             \
    X(ShaderSource, glShaderSource)                                                                                   \
    X(StencilMask, glStencilMask)                                                                                     \
    X(TexImage2D, glTexImage2D)                                                                                       \
    X(TexParameterfv, glTexParameterfv)                                                                               \
    X(TexParameteri, glTexParameteri)                                                                                 \
    X(Uniform1fv, glUniform1fv)                                                                                       \
    X(Uniform1i, glUniform1i)                                                                                         \
    X(Uniform1iv, glUniform1iv)                                                                                       \
    X(Uniform2f, glUniform2f)                                                                                         \
    X(Uniform3f, glUniform3f)                                                                                         \
    X(Uniform4f, glUniform4f)                                                                                         \
    X(Uniform4fv, glUniform4fv)                                                                                       \
    X(UniformMatrix2fv, glUniformMatrix2fv)                                                                           \
    X(UniformMatrix3fv, glUniformMatrix3fv)                                                                           \
    X(UniformMatrix4fv, glUniformMatrix4fv)                                                                           \
    X(UnmapBuffer, glUnmapBuffer)                                                                                     \
    X(UseProgram, glUseProgram)                                                                                       \
    X(VertexAttribPointer, glVertexAttribPointer)                                                                     \
    X(Viewport, glViewport)

// The pointer type of an OpenGL function, whether the system library gives it
// as a function (OpenGL 1.1) or GLEW as a pointer (the later ones).
template <class Function>
using NGLFunctionPointer = std::add_pointer_t<std::remove_pointer_t<Function>>;

// Holds plain addresses and owns nothing, so a copy of the struct saves the entries before some
// are replaced, and assigning the copy back restores them. A call through an entry, such as
// table.DrawArrays(mode, first, count), reads like a member call but goes to whatever address is
// stored, with no null check. The addresses belong to the context that was current when they were
// looked up: on Windows, OpenGL may give other addresses for another context, so a new context
// calls for GLEW to be started and Load to be run again.
struct NGLEntryPoints
{
// Row X(Clear, glClear) declares a field Clear that starts null; glClear is a function, so the
// alias adds the pointer. For X(CreateShader, glCreateShader) GLEW defines the name as a macro for
// a pointer variable, so decltype already gives a pointer, which the alias strips and puts back:
// both kinds end as a single pointer. The type carries the parameters and the calling convention,
// so a replacement with another signature does not compile. decltype does not evaluate its
// operand, so the fields can be declared before GLEW has looked anything up.
#define VELK_GL_ENTRY_POINT_FIELD(entry, function) NGLFunctionPointer<decltype(function)> entry = nullptr;
    // The rows carry no separators, so the macro passed in has to end its own text with a
    // semicolon, as the field macro does. A row listed twice fails to compile, as a struct cannot
    // have two members of one name. Entry names lack the gl prefix, which keeps them clear of
    // GLEW's macros: a field called glCreateShader would be rewritten by the preprocessor. A
    // function the context does not offer has a null GLEW pointer, and Load copies that null
    // without an error.
    VELK_GL_ENTRY_POINTS(VELK_GL_ENTRY_POINT_FIELD)
#undef VELK_GL_ENTRY_POINT_FIELD

    // Every entry from the current context; GLEW must have been started on it.
    void Load();
};
