#pragma once

// Why a picture could not be saved, as the user is told it.
enum class SaveRefusal {
    CannotWrite, // the file cannot be made or written there
    NoRoom,      // the disk (or the file size limit) is full
    NotAllowed,  // this account may not write in the folder
    NameKept,    // another account's file has the name, in a folder that keeps it theirs
};

// The camera library's save result (ovSaveImage, ovSaveNewImage): -2 no room, -3 not allowed,
// -4 a name kept by another file; any other failure is the file's.
constexpr SaveRefusal SaveRefusalOf(int result)
{
    switch (result) {
    case -2:
        return SaveRefusal::NoRoom;
    case -3:
        return SaveRefusal::NotAllowed;
    case -4:
        return SaveRefusal::NameKept;
    default:
        return SaveRefusal::CannotWrite;
    }
}

// The log's words for a failed save's result.
constexpr const char *SaveResultText(int result)
{
    switch (SaveRefusalOf(result)) {
    case SaveRefusal::NoRoom:
        return "no room on the disk";
    case SaveRefusal::NotAllowed:
        return "this account may not write there";
    case SaveRefusal::NameKept:
        return "another account's file has the name";
    case SaveRefusal::CannotWrite:
        break;
    }
    return "the file cannot be written";
}
