#pragma once

// Ends the program at once, with `exitCode`, when work on the toolkit's thread
// pool still runs after the window has gone: a picture being read as the
// window closed. The toolkit would wait for it as it shuts down, and its
// result has nowhere to go. Returns when nothing runs there.
void endNowIfWorkRemains(int exitCode);
