#pragma once
// Folders and files of the local file system. Folder names handed out here
// end with "/".
#include <string>
#include <vector>

namespace plexa::platform {

// $TMPDIR when set and not empty, else "/tmp"; ending with "/".
std::string systemTempFolder();
// The numeric identifier of the process's user; it names the user's own
// folders in shared places.
unsigned currentUserId();

// The user's profile folder ($USERPROFILE, else $HOME, without blanks and
// control characters around it), else the system's temporary folder;
// always ending with "/".
std::string userFolder();

// The path with a "/" at its end (an empty path stays empty).
std::string includeTrailingSeparator(const std::string& path);

bool folderExists(const std::string& path);
// True for an existing entry that is not a folder.
bool fileExists(const std::string& path);

// Creates the folder and any missing parents; throws plexa::Exception with
// the system's message when that fails. An existing folder is fine.
void forceFolders(const std::string& path);
// The same without throwing; false when the folder does not exist afterwards.
bool tryForceFolders(const std::string& path) noexcept;

// Makes the folder (its parents as forceFolders does) for this user alone:
// a real folder, not a symbolic link, owned by the process's user, with
// mode 0700. An existing folder of the user gets that mode; anything else at
// the path throws plexa::Exception saying what is wrong.
void forcePrivateFolder(const std::string& path);

// Removes the folder only when it is empty; false when it is still there.
// A symbolic link is left alone.
bool removeEmptyFolder(const std::string& path) noexcept;
// Removes the folder with everything in it; false on any failure. No
// symbolic link is followed: a link, also the path itself, is removed as a
// link and what it points to stays.
bool removeFolderTree(const std::string& path) noexcept;
// Deletes everything inside the folder and keeps the folder; an entry that
// cannot be deleted is skipped. Nothing happens for an empty name, a missing
// folder or a path that is a symbolic link; links inside are removed as
// links, never followed.
void emptyFolder(const std::string& path) noexcept;

// Deletes everything inside the folder open as `folder`, relative to the
// descriptor: a subfolder is opened without following links and emptied the
// same way, every other entry (a symbolic link too) is unlinked itself.
// False when anything stayed.
bool removeFolderContentsAt(int folder) noexcept;
// The names in the folder open as `folder` ("." and ".." left out); empty
// when it cannot be read.
std::vector<std::string> folderEntryNamesAt(int folder);

// Deletes one file; false when it could not be deleted (or did not exist).
bool deleteFile(const std::string& path) noexcept;

}  // namespace plexa::platform
