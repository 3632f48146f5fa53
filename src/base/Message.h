#pragma once
// The program's own messages, each by an id with its English wording; "%s"
// stands where a file, a character or a code page goes. The caption tables
// word each one in Russian too.
namespace kv {

enum class Message {
    None, // a text of the runtime or the system, the same in every language
    EmptySection,
    BadSection,
    EmptyLogin,
    BadLogin,
    BadPassword,
    BadSectionName,
    FileBusy,
    SettingsBusy,
    SettingsDamaged,
    SettingsTooLarge,
    SettingsCutShort,
    UnknownCodePage,
    NoSuchCharacter,
    UnknownUnicode,
    CutShortUtf16,
    PasswordLibrary,
    FileTooLarge,
    NotAFile,
    CopyNotKept,
    NoRoomForCopy,
    ListFileNotAFile,
    CutShortWrite,
    ChangedMeanwhile,
    ReplaceIt,
    KeepEditing,
};

constexpr const char* englishWording(Message m) {
    switch (m) {
    case Message::None:
        break;
    // The fields the record writer refuses.
    case Message::EmptySection:
        return "The section name is empty";
    case Message::BadSection:
        return "The section name must not hold a line break, a zero character or \"]\"";
    case Message::EmptyLogin:
        return "The login is empty";
    case Message::BadLogin:
        return "The login must not hold a line break, a zero character or \"=\"";
    case Message::BadPassword:
        return "The password must not hold a line break or a zero character";
    case Message::BadSectionName:
        return "The section name must not hold a line break or a zero character";
    case Message::FileBusy:
        return "The file %s is being written by another program. Nothing was written; try again.";
    case Message::SettingsBusy:
        return "The settings file %s is being written by another program. Nothing was written; "
               "try again.";
    case Message::SettingsDamaged:
        return "The settings file %s could not be read: it is not a registry file. It was kept "
               "as %s, and the program starts as on its first run.";
    case Message::SettingsTooLarge:
        return "The settings file %s is larger than 64 MB, far more than any settings take: it "
               "is not a settings file of this program. It was kept as %s, and the program "
               "starts as on its first run.";
    case Message::SettingsCutShort:
        return "The settings file %s was cut short. The settings it held whole are kept, those "
               "it lost start as on the first run; the file as it was is kept as %s.";
    case Message::UnknownCodePage:
        return "The settings value CodePage names the code page \"%s\", which is not known here. "
               "Name a known one, such as windows-1251, or remove the value.";
    case Message::NoSuchCharacter:
        return "The character \"%s\" cannot be written into this file: its code page %s has no "
               "such character. Nothing was written.";
    case Message::UnknownUnicode:
        return "The file %s is %s text, which this program does not read or write. It was left "
               "as it is.";
    case Message::CutShortUtf16:
        return "The file %s is UTF-16 text with an odd number of bytes: its last character is "
               "cut short. It was left as it is.";
    case Message::PasswordLibrary:
        return "The password library cannot be started";
    // Files too large, special files, and the copies kept before a destructive write.
    case Message::FileTooLarge:
        return "The file %s is larger than 128 MB, the most this program reads. Nothing was read "
               "or written.";
    case Message::NotAFile:
        return "%s is not a file but a device, a pipe or a socket. Nothing was written.";
    case Message::CopyNotKept:
        return "A copy of %s could not be kept in %s: %s. Nothing was written.";
    case Message::NoRoomForCopy:
        return "The disk is full: a copy of %s could not be kept in %s, where the older copies "
               "are. Nothing was written. Make room on the disk and try again.";
    case Message::ListFileNotAFile:
        return "%s is no longer a file: a folder or a device is in its place. The list shows "
               "nothing of it until it is a file again.";
    case Message::CutShortWrite:
        return "A write to %s was cut short. The bytes it held before are kept in %s.";
    // The editor's OK over a file another program changed while it was open.
    case Message::ChangedMeanwhile:
        return "The file %s was changed by another program while it was open here.\n\nReplace "
               "it with the text shown here? What it holds now is kept as a copy in %s.";
    case Message::ReplaceIt:
        return "Replace";
    case Message::KeepEditing:
        return "Keep editing";
    }
    return "";
}

} // namespace kv
