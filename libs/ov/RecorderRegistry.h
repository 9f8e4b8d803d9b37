#pragma once
// The live recorders. Made with the first recorder, after the library's other
// shared objects, so that at program end it is torn down before them and
// finishes the files of recorders still running.
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class VideoRecorder;

class RecorderRegistry {
public:
    static RecorderRegistry &instance();
    ~RecorderRegistry();

    void add(const std::shared_ptr<VideoRecorder> &recorder);

private:
    RecorderRegistry();
    std::mutex m_mutex;
    std::vector<std::weak_ptr<VideoRecorder>> m_recorders;
};

} // namespace ov
