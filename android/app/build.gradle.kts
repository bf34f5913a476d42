// The APK: the Java host in src/main, libtidytot.so built by the NDK from the
// repository's CMake, and the generated assets of a desktop build.
plugins {
    id("com.android.application") version "8.5.2"
}

val repositoryRoot: File = rootDir.resolve("../..").canonicalFile

// The assets are made by a desktop build of the repository (the generator
// needs Cairo, Pango and Festival): its build/assets folder by default, or
// another with -Ptidytot.assets=/path/to/build/assets.
val generatedAssets: File =
    (findProperty("tidytot.assets") as String?)?.let { file(it) } ?: repositoryRoot.resolve("build/assets")

android {
    namespace = "org.tidytot.home"
    compileSdk = 34
    ndkVersion = "26.3.11579264"

    defaultConfig {
        applicationId = "org.tidytot.home"
        minSdk = 24
        targetSdk = 34
        versionCode = 1
        versionName = "0.1"

        ndk {
            abiFilters += listOf("arm64-v8a", "armeabi-v7a", "x86_64")
        }
        externalNativeBuild {
            cmake {
                // Only the native library: no tests, benchmarks or asset generator.
                arguments += listOf("-DTIDYTOT_TESTS=OFF", "-DTIDYTOT_BENCH=OFF", "-DTIDYTOT_ASSETS=OFF")
                targets += "tidytot_android"
            }
        }
    }

    externalNativeBuild {
        cmake {
            path = repositoryRoot.resolve("CMakeLists.txt")
            version = "3.31.6"
        }
    }

    sourceSets {
        getByName("main") {
            assets.srcDir(generatedAssets)
        }
    }

    buildTypes {
        release {
            isMinifyEnabled = false
            proguardFiles(getDefaultProguardFile("proguard-android-optimize.txt"), "proguard-rules.pro")
        }
    }

    compileOptions {
        sourceCompatibility = JavaVersion.VERSION_17
        targetCompatibility = JavaVersion.VERSION_17
    }

    packaging {
        // Stored uncompressed and page-aligned, loaded straight from the APK.
        jniLibs.useLegacyPackaging = false
    }
}

// A build without the generated assets would install a game that shows nothing.
tasks.named("preBuild") {
    doFirst {
        check(generatedAssets.list()?.isNotEmpty() == true) {
            "No generated assets in $generatedAssets: build the repository on the desktop first " +
                "(cmake -S . -B build && cmake --build build), or pass -Ptidytot.assets=<folder>"
        }
    }
}
