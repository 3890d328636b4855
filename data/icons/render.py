#!/usr/bin/env python3
"""Renders kelvane.svg to the PNG sizes of the hicolor icon theme.

    render.py [SVG [OUTPUT_FOLDER]]

Writes OUTPUT_FOLDER/<size>x<size>/apps/kelvane.png (default: hicolor/ beside this script). Uses the first
renderer found: rsvg-convert, the cairosvg module, or librsvg and cairo through ctypes (the libraries every
GNOME or Qt desktop already has), so a package build needs nothing beyond python3.
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def with_rsvg_convert(svg, png, size):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg], check=True)


def with_cairosvg(svg, png, size):
    import cairosvg

    cairosvg.svg2png(url=svg, write_to=png, output_width=size, output_height=size)


class RsvgRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("width", ctypes.c_double),
                ("height", ctypes.c_double)]


def load(name, soname):
    return ctypes.CDLL(ctypes.util.find_library(name) or soname)


def with_librsvg(svg, png, size):
    rsvg = load("rsvg-2", "librsvg-2.so.2")
    cairo = load("cairo", "libcairo.so.2")
    gobject = load("gobject-2.0", "libgobject-2.0.so.0")
    rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
    rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    cairo.cairo_image_surface_create.restype = ctypes.c_void_p
    cairo.cairo_image_surface_create.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
    cairo.cairo_create.restype = ctypes.c_void_p
    cairo.cairo_create.argtypes = [ctypes.c_void_p]
    cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
    cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
    gobject.g_object_unref.argtypes = [ctypes.c_void_p]

    handle = rsvg.rsvg_handle_new_from_file(svg.encode(), None)
    if not handle:
        raise RuntimeError("librsvg cannot read " + svg)
    surface = cairo.cairo_image_surface_create(0, size, size)  # 0: CAIRO_FORMAT_ARGB32
    context = cairo.cairo_create(surface)
    try:
        if hasattr(rsvg, "rsvg_handle_render_document"):  # librsvg 2.46 and later
            rsvg.rsvg_handle_render_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p,
                                                         ctypes.POINTER(RsvgRectangle), ctypes.c_void_p]
            viewport = RsvgRectangle(0, 0, size, size)
            ok = rsvg.rsvg_handle_render_document(handle, context, ctypes.byref(viewport), None)
        else:
            cairo.cairo_scale.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double]
            rsvg.rsvg_handle_render_cairo.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
            cairo.cairo_scale(context, size / 64.0, size / 64.0)  # kelvane.svg is drawn on 64 x 64
            ok = rsvg.rsvg_handle_render_cairo(handle, context)
        if not ok or cairo.cairo_surface_write_to_png(surface, png.encode()) != 0:
            raise RuntimeError("librsvg cannot render " + png)
    finally:
        cairo.cairo_destroy(context)
        cairo.cairo_surface_destroy(surface)
        gobject.g_object_unref(handle)


def renderer():
    if shutil.which("rsvg-convert"):
        return with_rsvg_convert
    try:
        import cairosvg  # noqa: F401

        return with_cairosvg
    except ImportError:
        pass
    if ctypes.util.find_library("rsvg-2") or os.path.exists("/usr/lib/x86_64-linux-gnu/librsvg-2.so.2"):
        return with_librsvg
    return None


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    svg = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(here, "kelvane.svg"))
    out = os.path.abspath(argv[2] if len(argv) > 2 else os.path.join(here, "hicolor"))
    render = renderer()
    if render is None:
        print("render.py: no SVG renderer: install rsvg-convert (librsvg2-bin) or python3-cairosvg",
              file=sys.stderr)
        return 1
    for size in SIZES:
        folder = os.path.join(out, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        render(svg, os.path.join(folder, "kelvane.png"), size)
    print("render.py: %d sizes written to %s with %s" % (len(SIZES), out, render.__name__[5:]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
