#pragma once
// Ctrl-C at a cash desk: the command ends at once with "interrupted" and
// exit code 130. A payment or a cancellation is one transaction, so what
// was not committed is rolled back by the server and nothing is left half
// written; a file being written is written aside and moved into place only
// when whole.
namespace desk {

// Takes SIGINT away from every thread of the process (the database client
// included, which would otherwise shut its connections down with a message
// of its own) and hands it to one thread that ends the program. Call before
// anything starts a thread.
void EndCleanlyOnInterrupt();

}  // namespace desk
