# The Qt program (filled in below as the sheet grows).
