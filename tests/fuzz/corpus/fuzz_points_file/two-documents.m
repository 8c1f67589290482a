File_Names = {
'A.hdr'
'b.hdr'
};

Point_Names = {
'First'
'Second'
};

Points(:,:,1) = [
1.000000 2.000000
NaN NaN
];

Points(:,:,2) = [
10.500000 20.250000
30.125000 40.000000
];

