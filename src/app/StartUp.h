#pragma once

// The start-up check of the database passwords.
namespace StartUp {

// Finds the password that opens each database: the one the secret store keeps, else the built-in one
// the file was made with. Where neither opens a file, the user is asked, three times at most. Builds
// the connection strings from what opened. False when the user could not give it (or cancelled):
// the application then ends, and the files have not been touched.
bool unlockDatabases();

// Files on the built-in passwords get a key of their own: made at random and kept in the secret store
// (at once for a new folder; files with work in them are asked first), or, where no store runs, a
// password the user chooses, or none when the user continues without one (warned, and not asked again
// for the folder). Part of unlockDatabases.
void offerOwnKey();

// With the jobs on the agency's server and no secret store keeping its password: asks for it, for
// this run (Cancel starts without it). Part of unlockDatabases.
bool askServerPassword();

} // namespace StartUp
