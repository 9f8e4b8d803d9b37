#pragma once

// Why a recording could not begin, as the user is told it.
enum class RecordStartCause {
    CannotWrite, // the file cannot be made or written there
    NoRoom,      // the disk (or the file size limit) is full
    NameRefused, // another account's file has the name, in a folder that keeps it theirs
    Encoder,     // the video encoder refuses the recording
};

// The recorders' own start error (ovVideoCapGetStartError, Vidra_GetStartError): 1 no room,
// 4 a name this account may not replace, 5 the encoders; any other failure is the file's.
constexpr RecordStartCause RecordStartCauseOf(int startError)
{
    switch (startError) {
    case 1:
        return RecordStartCause::NoRoom;
    case 4:
        return RecordStartCause::NameRefused;
    case 5:
        return RecordStartCause::Encoder;
    default:
        return RecordStartCause::CannotWrite;
    }
}
