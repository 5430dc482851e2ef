"use strict";
// A world as the page holds it ({ files: [{ path, bytes }] }: one zip, or the files of a
// folder) put into the file system of one of the page's programs. Used by the page and by
// the checker's worker.

// A zip is unpacked; a folder's files are written as they were, each below the folder.
// The world's folder, or a message that begins with "error: ".
function unpack(module, world) {
  if (world.files.length === 1 && world.files[0].path.toLowerCase().endsWith(".zip")) {
    module.FS.writeFile("/world.zip", world.files[0].bytes);
    const answer = module.ccall("TessaraUnpackWorld", "string", ["string", "string"], ["/world.zip", "/world"]);
    module.FS.unlink("/world.zip");
    return answer;
  }
  for (const file of world.files) {
    const parts = file.path.split("/").filter((part) => part && part !== "." && part !== "..");
    if (!parts.length) continue;
    const name = parts.pop();
    const folder = ["/world", ...parts].join("/");
    module.FS.mkdirTree(folder);
    module.FS.writeFile(folder + "/" + name, file.bytes);
  }
  return module.ccall("TessaraFindWorld", "string", ["string"], ["/world"]);
}
