#!/bin/bash
# Lays out the app's APK as its Gradle build would, from the tools Debian has,
# and checks it; or checks that broken manifests fail to link.
#
#   package_app.sh package APP_DIR FRAMEWORK_RES ASSETS LIBRARY ABI WORK
#   package_app.sh broken-manifests APP_DIR FRAMEWORK_RES WORK
#
# package: the manifest (with what the Gradle build injects: package, SDK
# levels, version) and resources are linked with aapt2 against the platform's
# framework-res.apk, the generated assets and the library (at lib/ABI/) added,
# the APK aligned, signed with a key made for this run, then verified:
# alignment, signature, what the manifest declares, and the files inside.
# It leaves WORK/unpacked/ with the APK's contents for the asset-name test.
set -euo pipefail

mode=$1 app=$2 framework=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

# One value from build.gradle.kts, e.g. `minSdk = 24` or `versionName = "0.1"`.
gradle_value() {
    local value
    value=$(sed -n "s/^ *$1 = \"\{0,1\}\([^\"]*\)\"\{0,1\} *$/\1/p" "$app/build.gradle.kts" | head -n1)
    [[ -n $value ]] || fail "no $1 in $app/build.gradle.kts"
    echo "$value"
}

# The manifest as the Gradle build merges it: the source has no package attribute.
merged_manifest() {
    sed "0,/<manifest /s//<manifest package=\"$(gradle_value applicationId)\" /" \
        "$app/src/main/AndroidManifest.xml" > "$1"
}

# aapt2 link of a manifest and the compiled resources, extra arguments after.
link() {
    local manifest=$1 out=$2
    shift 2
    aapt2 link -I "$framework" --manifest "$manifest" -o "$out" \
        --min-sdk-version "$(gradle_value minSdk)" --target-sdk-version "$(gradle_value targetSdk)" \
        --version-code "$(gradle_value versionCode)" --version-name "$(gradle_value versionName)" \
        "$work/resources.zip" "$@"
}

compile_resources() {
    rm -rf "$work" && mkdir -p "$work"
    aapt2 compile --dir "$app/src/main/res" -o "$work/resources.zip" || fail "resources do not compile"
}

if [[ $mode == broken-manifests ]]; then
    work=$4
    compile_resources
    merged_manifest "$work/good.xml"
    link "$work/good.xml" "$work/good.apk" || fail "the app's own manifest does not link"
    # A value the platform lacks, an attribute it lacks, a flag it lacks, a
    # resource the app lacks, a value of the wrong type: each must stop the
    # link, and the error must name it.
    cases=(
        'android:screenOrientation="sensorLandscape"|android:screenOrientation="sideways"|sideways'
        'android:appCategory=|android:appCategroy=|appCategroy'
        'android:configChanges="orientation|android:configChanges="rotation|rotation'
        '@string/app_name|@string/app_title|app_title'
        'android:exported="true"|android:exported="yes"|yes'
    )
    for entry in "${cases[@]}"; do
        IFS='|' read -r from to named <<< "$entry"
        grep -q "$from" "$work/good.xml" || fail "the manifest no longer has $from"
        sed "s|$from|$to|" "$work/good.xml" > "$work/broken.xml"
        if link "$work/broken.xml" "$work/broken.apk" 2> "$work/errors.txt"; then
            fail "a manifest with $to links"
        fi
        grep -q "$named" "$work/errors.txt" || fail "the link error for $to does not name it: $(cat "$work/errors.txt")"
        echo "refused: $to"
    done
    echo "OK"
    exit 0
fi

[[ $mode == package ]] || fail "unknown mode $mode"
assets=$4 library=$5 abi=$6 work=$7
compile_resources
merged_manifest "$work/AndroidManifest.xml"
link "$work/AndroidManifest.xml" "$work/unaligned.apk" -A "$assets" || fail "the manifest does not link"
mkdir -p "$work/native/lib/$abi"
cp "$library" "$work/native/lib/$abi/libtidytot.so"
# Stored, not deflated: the platform maps the library straight from the APK.
(cd "$work/native" && zip -q -0 "$work/unaligned.apk" "lib/$abi/libtidytot.so")
zipalign -p -f 4 "$work/unaligned.apk" "$work/aligned.apk"

# A key for this run only, gone once the APK is signed.
trap 'rm -f "$work/throwaway.jks"' EXIT
keytool -genkeypair -keystore "$work/throwaway.jks" -storepass throwaway -keypass throwaway \
    -alias throwaway -keyalg RSA -keysize 2048 -validity 1 -dname "CN=Throwaway" > /dev/null 2>&1 \
    || fail "keytool could not make a key"
apksigner sign --ks "$work/throwaway.jks" --ks-pass pass:throwaway --ks-key-alias throwaway \
    --out "$work/app.apk" "$work/aligned.apk"
rm -f "$work/throwaway.jks"

zipalign -c -p 4 "$work/app.apk" || fail "zipalign -c: the APK is not aligned"
apksigner verify --verbose "$work/app.apk" > "$work/verify.txt" || fail "apksigner verify: $(cat "$work/verify.txt")"
grep -Eq "^Verified using v2 scheme.*: true" "$work/verify.txt" || fail "no v2 signature: $(cat "$work/verify.txt")"

aapt2 dump badging "$work/app.apk" > "$work/badging.txt"
applicationId=$(gradle_value applicationId)
for wanted in \
    "package: name='$applicationId' versionCode='$(gradle_value versionCode)' versionName='$(gradle_value versionName)'" \
    "sdkVersion:'24'" \
    "targetSdkVersion:'$(gradle_value targetSdk)'" \
    "application-label:'Tidy Tot Home'" \
    "launchable-activity: name='$applicationId.TidyTotActivity'" \
    "uses-gl-es: '0x20000'" \
    "uses-implied-feature: name='android.hardware.screen.landscape'" \
    "native-code: '$abi'"; do
    grep -qF "$wanted" "$work/badging.txt" || fail "the APK's manifest lacks $wanted: $(cat "$work/badging.txt")"
done
zipinfo "$work/app.apk" "lib/$abi/libtidytot.so" | grep -q " stor " || fail "the library is compressed in the APK"

mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/app.apk")
cmp "$library" "$work/unpacked/lib/$abi/libtidytot.so" || fail "the library in the APK differs"
# Hidden files (the generator's own state) stay out, as in the Gradle build.
diff -r --exclude='.*' "$assets" "$work/unpacked/assets" > "$work/assets.diff" || fail "the APK's assets differ from $assets: $(head -n 20 "$work/assets.diff")"
echo "OK: $(du -k "$work/app.apk" | cut -f1) KiB, $(find "$work/unpacked/assets" -type f | wc -l) assets, lib/$abi/libtidytot.so"
