// Builds the folders the update tool works on: files beside the program, an
// install folder, and the setup record, all below the headless root.
#pragma once
#include <string>

namespace testsupport {

// Writes bytes to a native path, making the folders above it.
void WriteNativeFile(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadNativeFile(const std::string& path);
void MakeNativeFolders(const std::string& path);

// Writes the text of the record key "SOFTWARE\HALVERN\Orvanto" (the lines of the
// store's text format) into the headless registry root.
void WriteSetupRecord(const std::string& text);
// A complete record naming installFolder.
std::string SetupRecordText(const std::string& installFolder);

}  // namespace testsupport
