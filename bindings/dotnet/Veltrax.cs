// Veltrax for .NET hosts: the library's twelve functions by P/Invoke.
//
// On Windows the functions are stdcall with 8-bit ("ANSI") texts in the
// system code page: a 32-bit (x86) process loads the 32-bit Veltrax.dll, a
// 64-bit one the 64-bit Veltrax.dll. On Linux they use the platform's C
// convention and libveltrax.so (on the loader's path, e.g. LD_LIBRARY_PATH).
// CallingConvention.Winapi is exactly that: stdcall on Windows, the platform
// default elsewhere. Call from the UI thread, one call at a time.
//
//     Veltrax.SetApplicationPath(@"C:\Shop\Scales");
//     Veltrax.DoNotShowTransferDialog();
//     int result = Veltrax.SendDataToScale("1,2", 1207, @"C:\Shop\items.txt", Veltrax.HostDataFile);
//     if (result != Veltrax.Ok) Console.WriteLine("send: " + result);
using System.Runtime.InteropServices;

public static class Veltrax
{
    // "veltrax": Veltrax.dll on Windows (names there are not case-sensitive),
    // libveltrax.so on Linux.
    public const string Library = "veltrax";
    const CallingConvention Cc = CallingConvention.Winapi;
    const CharSet Cs = CharSet.Ansi;

    // Result codes of the transfer functions; -2 to -5 are start errors.
    public const int Ok = 0;
    public const int Failed = -1;
    public const int BadFormat = -2;
    public const int NoFileOrTable = -3;
    public const int NoConverterOrRange = -4;
    public const int NothingConverted = -5;
    public const int Stopped = 99;

    // DataFormat of the send functions.
    public const int HostDataFile = 0;
    public const int PrebuiltFrames = 1;

    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int TestCallFun(int a, int b, string text);
    [DllImport(Library, CallingConvention = Cc)]
    public static extern void TestShowForm();
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int RecvDataFromScale(int scaleNo, int dataType, int fromNo, int toNo, string destFileName);
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int SendDataToScale(string scaleNoList, int dataType, string dataFileName, int dataFormat);
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int DeleteDataFromScale(string scaleNoList, int dataType, int fromNo, int toNo);
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int RecvDataFromScale_Test(int scaleNo, int dataType, int fromNo, int toNo, string destFileName);
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int SendDataToScale_Test(string scaleNoList, int dataType, string dataFileName, int dataFormat);
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int DeleteDataFromScale_Test(string scaleNoList, int dataType, int fromNo, int toNo);
    [DllImport(Library, CallingConvention = Cc)]
    public static extern void DoNotShowTransferDialog();
    [DllImport(Library, CallingConvention = Cc)]
    public static extern void ShowTransferDialog();
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern void SetApplicationPath(string path);
    [DllImport(Library, CallingConvention = Cc, CharSet = Cs)]
    public static extern int SendOrDeleteDataToScale(string scaleNoList, int dataType, string dataFileName, int dataFormat, int deleteFlag);
}
