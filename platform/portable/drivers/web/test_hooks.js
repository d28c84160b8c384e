// The browser tests' build of the web driver only (raycast_driver_web_test): what the page's
// address asks to fail, "?fail=CreateDevice,D3DXCreateFontA" (see WebDriver::ShouldFail).
// The site that is served is linked without it.

mergeInto(LibraryManager.library, {
  raycast_page_failing_calls: function(buffer, capacity) {
    var names = new URLSearchParams(window.location.search).get('fail') || '';
    if (!names) return 0;
    return stringToUTF8(names, buffer, capacity);
  },
});
