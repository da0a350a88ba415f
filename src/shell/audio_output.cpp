// Statistics, WAV recording and stream hand-off of the mixed output.
#include "shell/audio_output.h"

#include <algorithm>

// Starts an output with zero totals and no stream, then passes each pushed block through the
// totals, the WAV recorder and the stream. A recorder status other than ok goes to wav_note and
// does not hold back the stream.
void audio_output_init(audio_output& o) {
    o.stats = {0, 0, 0};
    wav_capture_init(o.wav);
    o.active = false;
    o.stream_push = nullptr;
    o.context = nullptr;
    o.wav_note = nullptr;
}

void audio_stats_add(audio_stats& st, const int16_t* samples, int count) {
    if (samples == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        // Widened before negating, so -32768 gives 32768 and counts as clipped.
        const int32_t a = samples[i] < 0 ? -int32_t{samples[i]} : int32_t{samples[i]};
        st.peak = std::max(st.peak, a);
        if (a >= 32767) ++st.clipped;
    }
    st.frames += static_cast<uint64_t>(count);
}

void audio_output_push(audio_output& o, const int16_t* samples, int count) {
    if (samples == nullptr || count <= 0) return;
    audio_stats_add(o.stats, samples, count);
    const wav_status ws = wav_capture_append(o.wav, samples, count);
    if (ws != wav_status::ok && o.wav_note != nullptr) o.wav_note(o.context, ws);
    if (o.active && o.stream_push != nullptr) {
        // 1200 samples go out as 512, 512 and 176.
        for (int done = 0; done < count; done += audio_stream_piece)
            o.stream_push(o.context, samples + done, std::min(audio_stream_piece, count - done));
    }
}
