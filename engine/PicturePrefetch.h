#pragma once
// Pictures prepared ahead of the slideshow's ticks, on a worker thread: while one picture is
// shown, the worker reads the next record from the engine file, decodes it and, for a stretched
// or scaled picture, brings it to the size it is shown at, so that the tick only places and shows
// it. Whatever
// fails on the way (a record reaching past the stream, a picture that does not decode) is kept
// and raised by the tick that shows that picture, as if the tick had met it itself.
// While a transition plays the worker keeps off the CPU when the picture's display time leaves
// room to prepare the next one afterwards (PrepareAfterTransition): taking a picture holds the
// worker, and the window lets it go when the transition has ended.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <base/Bitmap24.h>
#include <package/ByteSource.h>
#include <package/ScreensaverPackage.h>

#include "engine/SlideshowStep.h"
#include "engine/WorkerThread.h"

// What preparing a picture needs to know of the show.
struct ShowLayout {
  std::vector<std::string> playList;
  std::vector<PictureScale> scales;  // beside the play list: each picture's SCALE
  int16_t count = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  // How long a picture's transition plays; 0: the worker never waits for one.
  uint32_t transitionMs = 0;
};

// A picture in the form the window shows it (on Windows a DIB section), made by the worker from
// the decoded bitmap, so that the tick does not copy the pixels on the window's thread.
class ShownPicture {
 public:
  virtual ~ShownPicture() = default;
};
// Makes the shown form of a bitmap; nothing when it cannot (the bitmap is then kept instead).
using ShownPictureMaker = std::function<std::unique_ptr<ShownPicture>(const Bitmap24&)>;

// One picture as its tick needs it.
struct PreparedPicture {
  PictureCursor at;
  int screenWidth = 0;  // of the screen (monitor) it was prepared for
  int screenHeight = 0;
  uint32_t recordLength = 0;  // N of its record
  bool stretched = false;     // the picture is already at the screen size
  // The size the tick places the picture by: the bitmap's, or for a picture scaled to fit or fill
  // the screen its own (its JPEG's), the bitmap then holding the part of it that is shown.
  int width = 0;
  int height = 0;
  std::unique_ptr<ShownPicture> shown;  // when made, the bitmap's pixels are released
  Bitmap24 bitmap;
  std::exception_ptr failure;  // set instead of the rest when reading or decoding failed
};

// Reads the record at `at`, decodes it and, when its play-list entry stretches it, makes it the
// screen size (decoded at a reduced DCT scale first when the picture is larger than the screen).
// A picture whose SCALE is fit or fill is made exactly the part of it that the screen shows
// (ScaleToScreen), its size read from its JPEG's headers first so it is decoded at the smallest
// DCT scale still covering its scaled size, then resampled smoothly and cut. Resampling goes
// along with decoding: only a few decoded rows are held beside the result, never the whole
// decoded picture.
// A picture without a play-list entry is decoded at full size: its tick fails on the entry.
// Failures are returned in `failure`, never thrown.
PreparedPicture PreparePicture(const ByteSource& source, const PictureStreamExtent& stream,
                               const ShowLayout& show, PictureCursor at);
// The same for a screen of another size than the show's (one monitor of several).
PreparedPicture PreparePicture(const ByteSource& source, const PictureStreamExtent& stream,
                               const ShowLayout& show, PictureCursor at, int screenWidth,
                               int screenHeight);

// Whether the next picture is prepared only once the current picture's transition has ended:
// when at least kQuietPrepareMs of its display time remain after the transition, or it is shown
// for good (display time 0). Otherwise the worker starts at once, as the next tick comes soon.
constexpr uint32_t kQuietPrepareMs = 500;
bool PrepareAfterTransition(uint32_t displayMs, uint32_t transitionMs);

class PicturePrefetch {
 public:
  // Starts the worker on the first picture (index 0, offset 0). With a maker, the worker also
  // makes each picture's shown form.
  PicturePrefetch(std::unique_ptr<ByteSource> source, PictureStreamExtent stream, ShowLayout show,
                  ShownPictureMaker makeShown = nullptr);
  // Stops the worker and waits for it: nothing it uses is freed before.
  ~PicturePrefetch();
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  // The picture at `at`, waiting for the worker when it is not ready yet; a picture not
  // expected there makes the worker start over at `at`. The worker goes on with the next one,
  // after TransitionEnded when the picture's display time leaves room for that (or when the next
  // Take asks for it first).
  PreparedPicture Take(PictureCursor at);
  // The picture at `at` for a screen of this size; as Take(at), the size compared as well.
  PreparedPicture Take(PictureCursor at, int screenWidth, int screenHeight);
  // Whether the worker is still preparing the picture at `at` for a screen of this size, which
  // Take would wait for: the tick can come back for it instead of holding up the window's
  // thread. A worker held for the end of the transition goes on, as at Take.
  bool Preparing(PictureCursor at, int screenWidth, int screenHeight);
  // Names the picture taken next (a show on several monitors, whose pictures do not simply
  // follow each other): from now on the worker prepares only pictures named here, one at a time.
  // With afterTransition it starts once the transition playing now has ended.
  void Request(PictureCursor at, int screenWidth, int screenHeight, bool afterTransition);
  // The transition of the picture taken last has ended: a held worker goes on.
  void TransitionEnded();

  // Pictures prepared and not yet taken, at most this many.
  static constexpr size_t kAhead = 1;

 private:
  void Run();
  void RestartAt(PictureCursor at, int screenWidth, int screenHeight);
  bool IsReadyOrNext(PictureCursor at, int screenWidth, int screenHeight) const;

  const std::unique_ptr<ByteSource> source_;
  const PictureStreamExtent stream_;
  const ShowLayout show_;
  const ShownPictureMaker makeShown_;

  std::deque<PreparedPicture> ready_;
  PictureCursor next_;       // the picture being prepared, or to be prepared next
  int nextWidth_ = 0;        // and the screen it is for
  int nextHeight_ = 0;
  bool requested_ = false;   // the pictures are named by Request, not taken in turn
  unsigned generation_ = 0;  // counts restarts: a picture from before one is dropped
  bool halted_ = false;      // nothing follows the last picture prepared (it failed)
  bool held_ = false;        // the worker waits for TransitionEnded before preparing
  bool stop_ = false;
  WorkerThread worker_;  // its lock guards the members above; destroyed (joined) first
};
