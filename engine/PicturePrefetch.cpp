/*
 * Reads, decodes and scales one picture ahead of the show on a worker thread and hands it over
 * under a lock. Run prepares the picture at next_ with the lock released and queues it in ready_;
 * Take removes it, which frees the place for the following one. Take, Preparing and Request steer
 * the worker through this shared state, and a restart raises generation_ so that work begun
 * earlier is dropped. Errors travel inside the prepared picture.
 */
#include "engine/PicturePrefetch.h"

#include <package/PictureRecord.h>
#include <package/PictureScaling.h>

namespace {

bool SameCursor(PictureCursor a, PictureCursor b) { return a.index == b.index && a.offset == b.offset; }

}  // namespace

// With a transition of 2500 ms, a display time of 3000 ms waits for its end and one of 2999 ms
// does not.
bool PrepareAfterTransition(uint32_t displayMs, uint32_t transitionMs) {
  return displayMs == 0 || displayMs >= transitionMs + kQuietPrepareMs;
}

PreparedPicture PreparePicture(const ByteSource& source, const PictureStreamExtent& stream,
                               const ShowLayout& show, PictureCursor at) {
  return PreparePicture(source, stream, show, at, show.screenWidth, show.screenHeight);
}

PreparedPicture PreparePicture(const ByteSource& source, const PictureStreamExtent& stream,
                               const ShowLayout& show, PictureCursor at, int screenWidth,
                               int screenHeight) {
  PreparedPicture picture;
  picture.at = at;
  picture.screenWidth = screenWidth;
  picture.screenHeight = screenHeight;
  try {
    const std::vector<uint8_t> body = ReadPictureRecordAt(source, stream, at.offset);
    picture.recordLength = static_cast<uint32_t>(body.size());
    const PictureScale scale = ScaleAt(show.scales, at.index);
    if (scale != PictureScale::BySize) {
      const PictureSize own = PictureRecordSize(body.data(), body.size());
      const ScaledPart part =
          ScaleToScreen(scale, own.width, own.height, screenWidth, screenHeight).part;
      picture.bitmap = ReadPictureRecordResampled(body.data(), body.size(), part, true);
      // The picture's own size, not the bitmap's: 4000 x 3000 filling a 1920 x 1080 screen gives a
      // 1920 x 1080 bitmap but keeps 4000 and 3000 here.
      picture.width = own.width;
      picture.height = own.height;
      return picture;
    }
    // The bitmap's size is not known yet; 0 by 0 will do, as stretch follows from the entry alone.
    picture.stretched = at.index >= 0 && static_cast<size_t>(at.index) < show.playList.size() &&
                        PlacePicture(show.playList[static_cast<size_t>(at.index)], 0, 0,
                                     screenWidth, screenHeight).stretch;
    picture.bitmap =
        picture.stretched
            ? ReadPictureRecordResampled(body.data(), body.size(),
                                         ScaledPart{screenWidth, screenHeight, 0, 0, screenWidth,
                                                    screenHeight},
                                         false)
            : ReadPictureRecord(body.data(), body.size());
    picture.width = picture.bitmap.width;
    picture.height = picture.bitmap.height;
  } catch (...) {
    // Run calls this with the lock released and catches nothing around it, so the error is carried
    // in the picture, without a half-made bitmap.
    picture.bitmap = Bitmap24();
    picture.failure = std::current_exception();
  }
  return picture;
}

PicturePrefetch::PicturePrefetch(std::unique_ptr<ByteSource> source, PictureStreamExtent stream,
                                 ShowLayout show, ShownPictureMaker makeShown)
    : source_(std::move(source)), stream_(stream), show_(std::move(show)),
      makeShown_(std::move(makeShown)) {
  nextWidth_ = show_.screenWidth;
  nextHeight_ = show_.screenHeight;
  worker_.Start([this] { Run(); });
}

PicturePrefetch::~PicturePrefetch() {
  {
    // Set under the lock so that the worker cannot miss it between its test and its wait; the lock
    // is given up before Join, because the worker needs it to finish.
    WorkerThread::Locked lock(worker_);
    stop_ = true;
  }
  worker_.NotifyAll();
  worker_.Join();
}

// Callers hold the lock. A picture in the making is not interrupted; the raised generation_ makes
// Run discard it.
void PicturePrefetch::RestartAt(PictureCursor at, int screenWidth, int screenHeight) {
  ready_.clear();
  next_ = at;
  nextWidth_ = screenWidth;
  nextHeight_ = screenHeight;
  ++generation_;
  halted_ = false;
  worker_.NotifyAll();
}

bool PicturePrefetch::IsReadyOrNext(PictureCursor at, int screenWidth, int screenHeight) const {
  if (!ready_.empty()) {
    const PreparedPicture& front = ready_.front();
    return SameCursor(front.at, at) && front.screenWidth == screenWidth &&
           front.screenHeight == screenHeight;
  }
  // next_ still names the picture in the making, since Run moves it on only when queuing the
  // result; so Take waits for that picture instead of starting over.
  return !halted_ && SameCursor(next_, at) && nextWidth_ == screenWidth && nextHeight_ == screenHeight;
}

void PicturePrefetch::Request(PictureCursor at, int screenWidth, int screenHeight,
                              bool afterTransition) {
  WorkerThread::Locked lock(worker_);
  requested_ = true;
  held_ = afterTransition;
  if (!IsReadyOrNext(at, screenWidth, screenHeight)) RestartAt(at, screenWidth, screenHeight);
  worker_.NotifyAll();
}

bool PicturePrefetch::Preparing(PictureCursor at, int screenWidth, int screenHeight) {
  WorkerThread::Locked lock(worker_);
  if (held_) {
    held_ = false;
    worker_.NotifyAll();
  }
  // False also when the worker is halted or busy with another picture; Take then starts over and
  // waits.
  return ready_.empty() && IsReadyOrNext(at, screenWidth, screenHeight);
}

PreparedPicture PicturePrefetch::Take(PictureCursor at) {
  return Take(at, show_.screenWidth, show_.screenHeight);
}

PreparedPicture PicturePrefetch::Take(PictureCursor at, int screenWidth, int screenHeight) {
  WorkerThread::Locked lock(worker_);
  // A worker still held would leave the wait below without end.
  if (held_) {
    held_ = false;
    worker_.NotifyAll();
  }
  if (!IsReadyOrNext(at, screenWidth, screenHeight)) RestartAt(at, screenWidth, screenHeight);
  while (ready_.empty()) worker_.Wait();
  PreparedPicture picture = std::move(ready_.front());
  ready_.pop_front();
  // A picture without a play-list entry fails at its tick: nothing to wait for.
  const size_t index = static_cast<size_t>(picture.at.index);
  // Decided before the lock is released, so the worker cannot begin the next picture first.
  held_ = show_.transitionMs > 0 && picture.at.index >= 0 && index < show_.playList.size() &&
          PrepareAfterTransition(DisplayIntervalMs(show_.playList[index]), show_.transitionMs);
  worker_.NotifyAll();
  return picture;
}

void PicturePrefetch::TransitionEnded() {
  WorkerThread::Locked lock(worker_);
  held_ = false;
  worker_.NotifyAll();
}

void PicturePrefetch::Run() {
  WorkerThread::Locked lock(worker_);
  while (!stop_) {
    if (halted_ || held_ || ready_.size() >= kAhead) {
      worker_.Wait();
      continue;
    }
    // Copied under the lock, because a restart may change them while the picture is prepared.
    const PictureCursor at = next_;
    const int width = nextWidth_;
    const int height = nextHeight_;
    const unsigned generation = generation_;
    worker_.Unlock();
    PreparedPicture picture = PreparePicture(*source_, stream_, show_, at, width, height);
    if (makeShown_ && !picture.failure) {
      picture.shown = makeShown_(picture.bitmap);
      if (picture.shown) picture.bitmap = Bitmap24();
    }
    // The next picture as the tick's cursor will reach it; a failure, or a position that does
    // not fit, ends the preparing (the tick stops the show there).
    PictureCursor after;
    bool more = !picture.failure;
    if (more) {
      try {
        after = AdvancePictureCursor(at, show_.count, picture.recordLength);
      } catch (...) {
        more = false;
      }
    }
    worker_.Lock();
    // A restart came meanwhile: next_ already names the new picture and must not be overwritten.
    if (generation != generation_) continue;
    ready_.push_back(std::move(picture));
    next_ = after;
    // Named pictures: nothing more until the next is named.
    halted_ = !more || requested_;
    worker_.NotifyAll();
  }
}
