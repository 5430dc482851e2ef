#!/usr/bin/env python3
"""Packs the Windows build into one zip that runs on a Windows machine with nothing else
installed: the programs, the DLLs they need, the font, the demo world and the guides.

Every .exe and .dll is read for the DLLs it imports (objdump -p). A DLL found in the
cross-built libraries goes into the zip and is read in turn; one that Windows itself
ships is left out; any other fails the packing, naming who needs it, so that nothing of
the build machine is ever silently required."""
import argparse
import os
import subprocess
import sys
import tempfile
import zipfile

# DLLs every Windows 10 and 11 installation has (and that Wine provides), in lower case.
WINDOWS_DLLS = {
    "advapi32.dll", "cfgmgr32.dll", "comdlg32.dll", "crypt32.dll", "d3d11.dll", "d3d9.dll", "d3d12.dll",
    "dinput8.dll", "dwmapi.dll", "dxgi.dll", "gdi32.dll", "hid.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "xinput1_4.dll",
    "bcrypt.dll", "dsound.dll", "dbghelp.dll",
}


def imports(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], check=True, capture_output=True,
                         text=True).stdout
    return [line.split("DLL Name:")[1].strip() for line in out.splitlines() if "DLL Name:" in line]


def is_windows_dll(name):
    lower = name.lower()
    return lower in WINDOWS_DLLS or lower.startswith("api-ms-win-")


def gather(programs, dll_folder):
    """The DLLs to ship, by name -> path; exits naming any import nothing provides."""
    found = {}
    todo = list(programs)
    missing = []
    while todo:
        binary = todo.pop()
        for name in imports(binary):
            if is_windows_dll(name) or name.lower() in (n.lower() for n in found):
                continue
            candidate = os.path.join(dll_folder, name)
            if os.path.isfile(candidate):
                found[name] = candidate
                todo.append(candidate)
            else:
                missing.append(f"{os.path.basename(binary)} imports {name}, which is neither built here nor "
                               f"part of Windows")
    if missing:
        sys.exit("package.py: " + "\n".join(missing))
    return found


def windows_text(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--dlls", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--font", default="/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
    parser.add_argument("--font-licence", default="/usr/share/doc/fonts-dejavu-core/copyright")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    top = f"tessara-{args.version}-windows-x64/"
    dlls = gather(args.programs, args.dlls)
    tmp = args.out + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z, tempfile.TemporaryDirectory() as scratch:
        for path in args.programs + sorted(dlls.values()):
            # Without their symbols, as a Linux package ships its programs.
            stripped = os.path.join(scratch, os.path.basename(path))
            subprocess.run(["x86_64-w64-mingw32-strip", "-o", stripped, path], check=True)
            z.write(stripped, top + os.path.basename(path))
        z.write(args.font, top + "DejaVuSansMono.ttf")
        z.writestr(top + "DejaVuSansMono-LICENCE.txt", windows_text(args.font_licence))
        z.writestr(top + "README.txt", windows_text(os.path.join(args.source, "README.md")))
        z.writestr(top + "worlds.txt", windows_text(os.path.join(args.source, "docs", "worlds.md")))
        # The demo world sits beside the program: started from the desktop, the program's
        # folder is its working folder, which is where it looks for a world.
        world = os.path.join(args.source, "world")
        for folder, subfolders, files in os.walk(world):
            subfolders[:] = sorted(d for d in subfolders if d != "screenshots")
            for name in sorted(files):
                if name.endswith(".log") or name.startswith("."):
                    continue
                path = os.path.join(folder, name)
                z.write(path, top + os.path.relpath(path, world).replace(os.sep, "/"))
    os.replace(tmp, args.out)
    print(f"{args.out}: {len(args.programs)} programs, DLLs: {', '.join(sorted(dlls))}")


if __name__ == "__main__":
    main()
