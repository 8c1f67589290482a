File_Names = {
'A.hdr'
};
Point_Names = {
'first'
};
Points(:,:,1) = [
-1e3 +2.5
