"use strict";
// The checker, in a worker beside the page: it reads its own copy of the world, which it is
// sent, and sends back what it printed, one finding a line.
importScripts("world_files.js", "tessara-check.js");

onmessage = async (event) => {
  const lines = [];
  const checker = await TessaraCheck({ print: (text) => lines.push(text), printErr: (text) => lines.push(text) });
  const folder = unpack(checker, event.data);
  // A world that does not unpack is the page's own message already.
  if (!folder.startsWith("error: ")) checker.callMain([folder]);
  postMessage({ lines });
};
